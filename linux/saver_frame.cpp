/*
 * Steps, draws and replaces the saver's world, and turns the clock's next due time into a timeout
 * for poll.
 */
#include "saver_frame.h"

#include "orbit_scene.h"

#include "circle_list.h"
#include "fps_overlay.h"
#include "frame_rate_meter.h"

namespace SaverFrame {

void draw(Scene &scene, FrameRateMeter *meter)
{
    scene.step();
    scene.draw();
    if (meter) {
        meter->frameDrawn(FrameRateMeter::Clock::now(), FrameRateMeter::processCpuTime());
        FpsOverlay::draw(scene.width, scene.height, meter->lines());
    }
}

void skip(Scene &scene)
{
    // Scene::draw steps once before it draws.
    scene.step();
    scene.step();
}

void rebuild(std::unique_ptr<Scene> &scene, int width, int height)
{
    // Emptied first, so the old world is gone before the new one is built.
    scene.reset();
    deleteCircleList();
    scene.reset(new OrbitScene(width, height));
}

int pollTimeout(FrameClock::Clock::time_point due, FrameClock::Clock::time_point now)
{
    auto wait = due - now;
    if (wait.count() <= 0)
        return 0;
    // A wait of 0.4 ms becomes 1; cut to 0, poll would return at once and its caller would spin
    // until due.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

} // namespace SaverFrame
