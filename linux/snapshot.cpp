/*
 * Advances a scene without a display, draws just the state it ends in and writes that picture as a
 * PNG.
 */
#include "snapshot.h"

#include "orbit_scene.h"
#include "png_writer.h"
#include "scene_picture.h"

#include <cstdio>

SnapshotPlan planSnapshot(int steps)
{
    SnapshotPlan plan;
    // For 5 steps this gives 3 frames, which advance the scene by 1, 2 and 2.
    plan.frames = (steps + 1) / 2;
    plan.firstDrawOnly = steps % 2 != 0;
    return plan;
}

GreyImage renderSnapshot(int steps, int width, int height)
{
    OrbitScene scene(width, height);
    SnapshotWorld world{ scene };
    // With 0 steps no frame runs, so the picture shows the scene as constructed.
    playSnapshotFrames(world, steps, [] {});
    ScenePicture picture(width, height);
    picture.draw(scene);
    return picture.image();
}

int runSnapshot(const std::string &path, int steps, int width, int height)
{
    std::string error;
    if (!writePng(path, renderSnapshot(steps, width, height), error)) {
        std::fprintf(stderr, "orrery: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
