#ifndef ORRERY_LINUX_SNAPSHOT_H
#define ORRERY_LINUX_SNAPSHOT_H

#include "frame_clock.h"
#include "grey_image.h"
#include "scene.h"

#include <string>

// The saver's animation without a display: N simulation steps, paced as the window's frame clock
// paces them. A frame is one step and the draw (which steps once more), so N steps are
// (N + 1) / 2 frames; when N is odd the first frame is a draw alone. After
// every tenth frame (20 steps; 100 ms of 10 ms frames) the scene's dispatchTick runs once, after
// that frame's draw, so it shows from the next frame on.
struct SnapshotPlan
{
    int frames;          // frames drawn, the last one being the picture
    bool firstDrawOnly;  // N odd: the first frame skips its own step
};
SnapshotPlan planSnapshot(int steps);

// The frames of the plan on any world with step, draw and dispatchTick; afterDraw presents.
template <typename World, typename AfterDraw>
void playSnapshotFrames(World &world, int steps, AfterDraw afterDraw)
{
    SnapshotPlan plan = planSnapshot(steps);
    for (int frame = 1; frame <= plan.frames; ++frame) {
        if (!(frame == 1 && plan.firstDrawOnly))
            world.step();
        world.draw();
        afterDraw();
        if (frame % FrameClock::FramesPerDispatch == 0)
            world.dispatchTick();
    }
}

// A scene played by the frames above and drawn only when its picture is wanted: a frame's draw is
// then its own step alone, since the picture of a state does not depend on the frames before it.
struct SnapshotWorld
{
    Scene &scene;

    void step() { scene.step(); }
    void draw() { scene.step(); }
    void dispatchTick() { scene.dispatchTick(); }
};

// Runs the animation and returns the last frame.
GreyImage renderSnapshot(int steps, int width, int height);

// --snapshot: renders and writes the PNG; the exit code (0, or 1 with a line on stderr).
int runSnapshot(const std::string &path, int steps, int width, int height);

#endif
