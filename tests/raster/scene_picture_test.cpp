#include "scene_picture.h"

#include "body.h"
#include "orbit_scene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// --fps's text now and then, so that the box comes, changes and goes.
std::vector<std::string> linesAt(int frame)
{
    if (frame % 300 < 100)
        return {};
    return { std::to_string(frame / 50) + ".0 fps", std::to_string(frame % 7) + "% cpu" };
}

// The saver's frames: two steps, the picture, a dot sent on after every tenth.
template <typename Check>
void playFrames(OrbitScene &scene, ScenePicture &picture, int frames, Check check)
{
    for (int frame = 1; frame <= frames; ++frame) {
        scene.step();
        scene.step();
        picture.draw(scene, linesAt(frame));
        check(frame);
        if (frame % 10 == 0)
            scene.dispatchTick();
    }
}

int differingPixels(const GreyImage &a, const GreyImage &b)
{
    int differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i];
    return differing;
}

} // namespace

// Only what changed is redrawn, yet every frame is the picture a drawing from scratch gives: no
// trail of what moved, no piece missing, while outlines cross each other and the edges, dots
// come and go and the text box changes.
TEST(ScenePicture, EveryFrameIsThePictureDrawnFromScratch)
{
    const struct
    {
        int width, height, frames, every;
    } sizes[] = { { 640, 400, 3000, 1 }, { 1920, 1080, 600, 3 }, { 97, 61, 1000, 1 } };
    for (const auto &size : sizes) {
        OrbitScene scene(size.width, size.height);
        ScenePicture picture(size.width, size.height);
        int worstFrame = 0, worst = 0;
        playFrames(scene, picture, size.frames, [&](int frame) {
            if (frame % size.every != 0)
                return;
            ScenePicture fresh(size.width, size.height);
            fresh.draw(scene, linesAt(frame));
            const int differing = differingPixels(picture.image(), fresh.image());
            if (differing > worst) {
                worst = differing;
                worstFrame = frame;
            }
        });
        EXPECT_EQ(worst, 0) << size.width << "x" << size.height << ": frame " << worstFrame << " differs from a fresh drawing in "
                            << worst << " pixels";
    }
}

// What a frame changed is what the screen gets sent: every pixel that differs from the last frame
// lies in a changed tile, and the changed tiles are a small part of the picture.
TEST(ScenePicture, TheChangedTilesHoldEveryChangedPixel)
{
    OrbitScene scene(1920, 1080);
    ScenePicture picture(1920, 1080);
    GreyImage before = picture.image();
    long tiles = 0, frames = 0, missed = 0;
    playFrames(scene, picture, 800, [&](int frame) {
        const TileGrid &changed = picture.changed();
        for (int y = 0; y < 1080; ++y) {
            for (int x = 0; x < 1920; ++x) {
                if (picture.image().at(x, y) != before.at(x, y) && !changed.marked(x / TileGrid::Size, y / TileGrid::Size))
                    ++missed;
            }
        }
        before = picture.image();
        if (frame > 1) {
            for (int row = 0; row < changed.rows; ++row) {
                for (int column = 0; column < changed.columns; ++column)
                    tiles += changed.marked(column, row);
            }
            ++frames;
        }
    });
    EXPECT_EQ(missed, 0);
    const double share = double(tiles) / frames / (picture.changed().columns * picture.changed().rows);
    EXPECT_LT(share, 0.1) << "a frame changes " << share * 100 << " % of the tiles";
    EXPECT_GT(share, 0.0);
}

TEST(ScenePicture, AStillWorldChangesNothingUntilABodyMovesOrAllIsAskedFor)
{
    Scene scene(200, 150);
    for (float x : { 40.0f, 120.0f }) {
        Body *body = new Body;
        body->x = x;
        body->y = 70;
        body->radius = 15;
        scene.bodies.append(body);
    }
    ScenePicture picture(200, 150);
    picture.draw(scene);
    EXPECT_FALSE(picture.changed().empty());
    picture.draw(scene);
    EXPECT_TRUE(picture.changed().empty());

    // A third of a pixel moves the outline's ring, not the middle of the body, nor the other body.
    scene.bodies.at(1)->x += 0.33f;
    picture.draw(scene);
    const TileGrid &changed = picture.changed();
    EXPECT_FALSE(changed.anyMarked({ 0, 0, 80, 150 }));
    EXPECT_TRUE(changed.anyMarked({ 100, 50, 140, 95 }));
    EXPECT_FALSE(changed.anyMarked({ 121, 74, 126, 86 })) << "the ring's middle stays black";

    picture.redrawAll();
    picture.draw(scene);
    EXPECT_TRUE(picture.changed().anyMarked({ 0, 0, 8, 8 }));
    EXPECT_TRUE(picture.changed().anyMarked({ 192, 142, 200, 150 }));
}
