// The rasteriser's picture against what Mesa's OpenGL draws for the same world state, frame by
// frame: within a few levels of 255, and the same to the level in nearly every lit pixel; and a
// renderer one step behind, or one that puts the circles a pixel off, out of those bounds.
// The picture is Debian 12's Mesa 22's. A later Mesa (Debian 13's 25) draws a segment whose ends
// both lie beyond one edge of the window, whose smoothing then reaches the outermost pixels, and
// puts a point a row off now and then (2 of 700 frames of the small window): there the outermost
// pixels are left out and one frame in a hundred may miss the bound.
#include "scene_picture.h"

#include "body.h"
#include "gl.h"
#include "offscreen_context.h"
#include "orbit_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

// The GL frame is RGBA, bottom row first; the picture grey, top row first. Pixels within border
// of the edges do not count.
Match compare(const std::vector<std::uint8_t> &gl, const GreyImage &picture, int border)
{
    Match match;
    for (int y = border; y < picture.height - border; ++y) {
        const std::uint8_t *glRow = &gl[static_cast<size_t>(picture.height - 1 - y) * picture.width * 4];
        const std::uint8_t *row = picture.row(y);
        for (int x = border; x < picture.width - border; ++x) {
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

// Mesa's major version, from the context's GL_VERSION ("4.5 (Compatibility Profile) Mesa 22.3.6").
int mesaMajor()
{
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    const char *mesa = version ? std::strstr(version, "Mesa ") : nullptr;
    return mesa ? std::atoi(mesa + 5) : 0;
}

struct Run
{
    bool laterMesa = false;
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
    run.laterMesa = mesaMajor() > 22;
    const int border = run.laterMesa ? 1 : 0;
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
        const Match real = compare(gl, picture.image(), border);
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
            run.behindFailed += !compare(gl, behind.image(), border).holds();
            run.offFailed += !compare(gl, off.image(), border).holds();
        }
        if (frame % 10 == 0)
            scene.dispatchTick();
    }
    return run;
}

void expectHeldAndMutantsCaught(const Run &run, const char *what)
{
    const int mayMiss = run.laterMesa ? (run.frames + 99) / 100 : 0;
    EXPECT_GE(run.heldFrames, run.frames - mayMiss) << what << ": worst frame " << run.worstHeld.differing << " of "
                                          << run.worstHeld.lit << " lit pixels differ, by up to " << run.worstHeld.worst;
    std::printf("%s: %d frames, %d within the bound; at most %.2f %% of the lit pixels differ, by at most %d levels%s\n",
                what, run.frames, run.heldFrames, run.mostDiffering * 100, run.worstHeld.worst,
                run.laterMesa ? " (a later Mesa than Debian 12's: the outermost pixels left out)" : "");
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
