/*
 * Moves the world on by two steps a tick, drawn or not, replaces world and picture together for a
 * new size, and turns a due time into a poll timeout.
 */
#include "saver_frame.h"

#include "orbit_scene.h"

#include "frame_rate_meter.h"
#include "scene_picture.h"

namespace SaverFrame {

void draw(Scene &scene, ScenePicture &picture, FrameRateMeter *meter)
{
    scene.step();
    scene.step();
    if (meter) {
        meter->frameDrawn(FrameRateMeter::Clock::now(), FrameRateMeter::processCpuTime());
        picture.draw(scene, meter->lines());
    } else {
        picture.draw(scene);
    }
}

void skip(Scene &scene)
{
    scene.step();
    scene.step();
}

void rebuild(std::unique_ptr<Scene> &scene, std::unique_ptr<ScenePicture> &picture, int width, int height)
{
    scene.reset(new OrbitScene(width, height));
    picture.reset(new ScenePicture(width, height));
}

int pollTimeout(FrameClock::Clock::time_point due, FrameClock::Clock::time_point now)
{
    auto wait = due - now;
    if (wait.count() <= 0)
        return 0;
    // Rounded down, 0.3 ms left would become 0, and the event loop would spin until due.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

} // namespace SaverFrame
