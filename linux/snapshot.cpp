/*
 * Renders a given number of simulation steps offscreen and saves the resulting picture as a PNG.
 * runSnapshot calls renderSnapshot, whose frame loop follows planSnapshot; both failures come back
 * through one error string.
 */
#include "snapshot.h"

#include "offscreen_context.h"
#include "orbit_scene.h"
#include "png_writer.h"
#include "resident_libraries.h"

#include <GL/gl.h>

#include <cstdio>

SnapshotPlan planSnapshot(int steps)
{
    SnapshotPlan plan;
    // 5 steps give 3 frames of 1, 2 and 2 steps; 4 steps give 2 frames of 2.
    plan.frames = (steps + 1) / 2;
    plan.firstDrawOnly = steps % 2 != 0;
    return plan;
}

std::vector<std::uint8_t> renderSnapshot(int steps, int width, int height, std::string &error)
{
    OffscreenContext context(width, height);
    if (!context.isValid()) {
        error = "no offscreen OpenGL context: " + context.error();
        return {};
    }
    keepLoadedLibrariesResident();
    std::vector<std::uint8_t> pixels;
    {
        OrbitScene scene(width, height);
        playSnapshotFrames(scene, steps, [] { glFlush(); });
        pixels = context.readPixels();
    }
    return pixels;
}

int runSnapshot(const std::string &path, int steps, int width, int height)
{
    std::string error;
    std::vector<std::uint8_t> pixels = renderSnapshot(steps, width, height, error);
    // Empty pixels end the test before the writer runs, so error still holds the context's
    // message.
    if (pixels.empty() || !writePngFromGl(path, width, height, pixels, error)) {
        std::fprintf(stderr, "orrery: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
