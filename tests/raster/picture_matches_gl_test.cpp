// The rasteriser's picture against what Mesa's OpenGL draws for the same world state, frame by
// frame: within a few levels of 255, and the same to the level in nearly every lit pixel; and a
// renderer one step behind, or one that puts the circles a pixel off, out of those bounds.
#include "scene_picture.h"

#include "body.h"
#include "gl.h"
#include "offscreen_context.h"
#include "orbit_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The bound: no pixel off by more than MostLevels, at most MostDiffering of the lit pixels (lit in
// either picture) off at all.
constexpr int MostLevels = 8;
constexpr double MostDiffering = 0.03;

struct Match
{
    long lit = 0;
    long differing = 0;
    int worst = 0;

    bool holds() const { return worst <= MostLevels && differing <= MostDiffering * lit; }
};

// The GL frame is RGBA, bottom row first; the picture grey, top row first.
Match compare(const std::vector<std::uint8_t> &gl, const GreyImage &picture)
{
    Match match;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t *glRow = &gl[static_cast<size_t>(picture.height - 1 - y) * picture.width * 4];
        const std::uint8_t *row = picture.row(y);
        for (int x = 0; x < picture.width; ++x) {
            const int g = glRow[4 * x];
            const int r = row[x];
            match.lit += g != 0 || r != 0;
            const int difference = std::abs(g - r);
            match.differing += difference != 0;
            match.worst = std::max(match.worst, difference);
        }
    }
    return match;
}

struct Run
{
    int frames = 0;
    int heldFrames = 0;
    int behindFailed = 0;
    int offFailed = 0;
    int framesWithOutlines = 0;
    Match worstHeld;  // the real picture's frame with the most differing pixels
    double mostDiffering = 0;
};

// Each frame as the saver makes it: a step, then the drawing's own step; the rasteriser draws the
// state the GL drew, and its mutants the state between the two steps and that state with every
// body a pixel to the right.
Run play(int width, int height, int frames)
{
    Run run;
    OffscreenContext context(width, height);
    EXPECT_TRUE(context.isValid()) << context.error();
    if (!context.isValid())
        return run;
    OrbitScene scene(width, height);
    ScenePicture picture(width, height), behind(width, height), off(width, height);
    for (int frame = 1; frame <= frames; ++frame) {
        scene.step();
        behind.draw(scene);
        scene.draw();
        picture.draw(scene);
        std::vector<float> xs;
        for (int i = 0; i < scene.bodies.count(); ++i) {
            xs.push_back(scene.bodies.at(i)->x);
            scene.bodies.at(i)->x += 1.0f;
        }
        off.draw(scene);
        for (int i = 0; i < scene.bodies.count(); ++i)
            scene.bodies.at(i)->x = xs[static_cast<size_t>(i)];

        const std::vector<std::uint8_t> gl = context.readPixels();
        const Match real = compare(gl, picture.image());
        ++run.frames;
        run.heldFrames += real.holds();
        const double share = real.lit ? double(real.differing) / real.lit : 0.0;
        if (share >= run.mostDiffering || real.worst > run.worstHeld.worst) {
            run.mostDiffering = std::max(run.mostDiffering, share);
            run.worstHeld = real;
        }
        // The mutants are told apart once outlines show: a picture with a handful of pixels lit
        // is within any share of them.
        if (real.lit > 2000) {
            ++run.framesWithOutlines;
            run.behindFailed += !compare(gl, behind.image()).holds();
            run.offFailed += !compare(gl, off.image()).holds();
        }
        if (frame % 10 == 0)
            scene.dispatchTick();
    }
    return run;
}

void expectHeldAndMutantsCaught(const Run &run, const char *what)
{
    EXPECT_EQ(run.heldFrames, run.frames) << what << ": worst frame " << run.worstHeld.differing << " of "
                                          << run.worstHeld.lit << " lit pixels differ, by up to " << run.worstHeld.worst;
    std::printf("%s: %d frames, at most %.2f %% of the lit pixels differ, by at most %d levels\n", what, run.frames,
                run.mostDiffering * 100, run.worstHeld.worst);
    ASSERT_GT(run.framesWithOutlines, run.frames / 2) << what;
    EXPECT_EQ(run.behindFailed, run.framesWithOutlines) << what << ": a picture one step behind passed";
    EXPECT_EQ(run.offFailed, run.framesWithOutlines) << what << ": circles a pixel off passed";
}

} // namespace

TEST(PictureMatchesGl, FullHdFrameByFrame)
{
    expectHeldAndMutantsCaught(play(1920, 1080, 500), "1920x1080");
}

TEST(PictureMatchesGl, SmallWindowFrameByFrame)
{
    expectHeldAndMutantsCaught(play(312, 213, 700), "312x213");
}
