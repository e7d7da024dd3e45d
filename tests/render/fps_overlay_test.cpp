/*
 * Draws text lines through the overlay and checks the pixels and GL state it leaves behind. Most
 * tests read the frame back and compare it with the same still scene drawn without the overlay,
 * which works only because the bodies do not move between draws. The box that the overlay computes
 * for its text splits the pixels into those that may change and those that must not.
 */
#include "fps_overlay.h"

#include "bitmap_font.h"
#include "render_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

bool inBox(const FpsOverlay::Box &box, int x, int y)
{
    // Half-open on both axes: a box at 8 with width 20 covers 8 to 27, the same pixels litInBox
    // visits.
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

int litInBox(const Frame &frame, const FpsOverlay::Box &box)
{
    int lit = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x)
            lit += frame.lit(x, y);
    }
    return lit;
}

} // namespace

class FpsOverlayTest : public RenderTest
{
protected:
    // A still world (bodies of mass 0) whose circles run under the corner box and elsewhere.
    void addStillBodies(Scene &scene)
    {
        // The ring passes about 17.7 pixels diagonally from its centre, near (12, 12), so it
        // crosses a box that starts at (8, 8).
        addBody(scene, 30, 30, 25);
        addBody(scene, 120, 120, 40);
    }
};

TEST_F(FpsOverlayTest, DrawsTheTextOnABlackBoxAndLeavesTheRestOfTheFrame)
{
    Scene scene(size, size);
    addStillBodies(scene);
    scene.draw();
    const Frame plain = readFrame();

    const Lines lines{"97.4 fps", "130% cpu"};
    const FpsOverlay::Box box = FpsOverlay::boxFor(lines);
    // Without lit pixels here beforehand, the later check for grey would pass even if the box let
    // the scene show through.
    ASSERT_GT(litInBox(plain, box), 0) << "the circle should run under the box";

    scene.draw();
    FpsOverlay::draw(size, size, lines);
    const Frame overlaid = readFrame();

    int differentOutside = 0, white = 0, grey = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!inBox(box, x, y)) {
                differentOutside += std::memcmp(plain.pixel(x, y), overlaid.pixel(x, y), 4) != 0;
                continue;
            }
            const int red = overlaid.red(x, y);
            white += red == 255;
            // The ring's smoothed edges are grey, so a value between 0 and 255 means that part of
            // it survived under the text.
            grey += red != 0 && red != 255;
        }
    }
    EXPECT_EQ(differentOutside, 0);
    EXPECT_GT(white, 200) << "text in the box";
    EXPECT_EQ(grey, 0) << "the box hides the circle: only text and black in it";
    EXPECT_EQ(box.x, 8);
    EXPECT_EQ(box.y, 8);
    // The 8 extra pixels are a margin of 4 on each side of the text.
    EXPECT_EQ(box.width, BitmapFont::textWidth("97.4 fps") + 8);
}

TEST_F(FpsOverlayTest, DrawsEachGlyphDotAsAScaledSquare)
{
    // '.' is a 2 x 2 dot block in columns 1-2 of the bottom two rows: 4 x 4 pixels at scale 2.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    FpsOverlay::draw(size, size, Lines{"."});
    const Frame frame = readFrame();
    const FpsOverlay::Box box = FpsOverlay::boxFor(Lines{"."});
    std::set<std::pair<int, int>> expected;
    for (int y = 0; y < 2 * BitmapFont::Scale; ++y) {
        // With the box at (8, 8), the margin of 4 and one empty column of 2 pixels put the dot at
        // x 14 to 17 and y 12 to 15, counted from the bottom.
        for (int x = 0; x < 2 * BitmapFont::Scale; ++x)
            expected.insert({box.x + 4 + BitmapFont::Scale + x, box.y + 4 + y});
    }
    EXPECT_EQ(frame.litPixels(), expected);

    // Different text, different pixels; an unknown character still shows.
    const auto litFor = [this](const std::string &text) {
        // Eight spaces make a box wider than any single character's, so nothing from an earlier
        // call is counted and the order of calls does not matter.
        FpsOverlay::draw(size, size, Lines{"        "});  // clears the box
        FpsOverlay::draw(size, size, Lines{text});
        return readFrame().litPixels().size();
    };
    EXPECT_GT(litFor("8"), litFor("1"));
    EXPECT_GT(litFor("#"), 0u);
    EXPECT_EQ(litFor(" "), 0u);
}

TEST_F(FpsOverlayTest, RestoresTheStateItChanges)
{
    Scene scene(size, size);
    addStillBodies(scene);
    scene.draw();
    // Three unequal channels, none of them 0 or 1, so a white or black left behind by the overlay
    // would show.
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    struct Query
    {
        const char *name;
        GLenum what;
        int count;
    };
    const Query queries[] = {
        {"matrix mode", GL_MATRIX_MODE, 1},
        {"viewport", GL_VIEWPORT, 4},
        {"projection", GL_PROJECTION_MATRIX, 16},
        {"modelview", GL_MODELVIEW_MATRIX, 16},
        {"colour", GL_CURRENT_COLOR, 4},
        {"raster position", GL_CURRENT_RASTER_POSITION, 4},
        {"blend", GL_BLEND, 1},
        {"blend source", GL_BLEND_SRC, 1},
        {"line smoothing", GL_LINE_SMOOTH, 1},
        {"depth test", GL_DEPTH_TEST, 1},
        {"polygon mode", GL_POLYGON_MODE, 2},
        {"unpack alignment", GL_UNPACK_ALIGNMENT, 1},
        {"projection depth", GL_PROJECTION_STACK_DEPTH, 1},
        {"modelview depth", GL_MODELVIEW_STACK_DEPTH, 1},
    };
    auto read = [&] {
        std::vector<std::vector<GLfloat>> values;
        for (const Query &query : queries) {
            // glGetFloatv writes as many values as the state has, up to 16 for a matrix, so the
            // buffer is cut to size only after the call.
            std::vector<GLfloat> value(16);
            glGetFloatv(query.what, value.data());
            value.resize(query.count);
            values.push_back(value);
        }
        return values;
    };
    const auto before = read();
    FpsOverlay::draw(size, size, Lines{"12.5 fps", "3% cpu"});
    const auto after = read();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i], after[i]) << queries[i].name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FpsOverlayTest, TheNextFrameIsAsIfItHadNotBeenThere)
{
    Scene scene(size, size);
    addStillBodies(scene);
    scene.draw();
    const Frame plain = readFrame();
    FpsOverlay::draw(size, size, Lines{"97.4 fps", "130% cpu"});
    scene.draw();
    // Compares every byte, so leftover text or altered drawing state would both fail.
    EXPECT_EQ(readFrame().rgba, plain.rgba);
}

TEST_F(FpsOverlayTest, AWindowSmallerThanTheBoxIsNoError)
{
    // A box starting at (8, 8) has only 2 pixels each way left in this window, and its text would
    // start outside, at 12.
    glViewport(0, 0, 10, 10);
    FpsOverlay::draw(10, 10, Lines{"97.4 fps", "130% cpu"});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
