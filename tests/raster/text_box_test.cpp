/*
 * Checks where TextBox places its box and which pixels it writes. The drawing tests take the
 * rectangle from boxFor and compare it with what draw left in an image, so the placement itself is
 * pinned separately with plain numbers. Images start out uniformly black or at grey level 100,
 * which makes each pixel that was written, or wrongly left alone, stand out.
 */
#include "text_box.h"

#include "bitmap_font.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using Lines = std::vector<std::string>;

std::set<std::pair<int, int>> litPixels(const GreyImage &image)
{
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y))
                lit.insert({ x, y });
        }
    }
    return lit;
}

GreyImage grey(int width, int height, std::uint8_t level)
{
    GreyImage image(width, height);
    std::fill(image.pixels.begin(), image.pixels.end(), level);
    return image;
}

} // namespace

TEST(TextBox, SitsEightPixelsFromTheBottomLeftCornerAndFitsItsLines)
{
    const Lines lines{ "97.4 fps", "130% cpu" };
    const PixelRect box = TextBox::boxFor(lines, 200);
    EXPECT_EQ(box.x0, 8);
    EXPECT_EQ(box.y1, 200 - 8);
    // The 8 is 4 pixels of padding on either side of the text; the height below has the same 4
    // above and below.
    EXPECT_EQ(box.width(), BitmapFont::textWidth("97.4 fps") + 8);
    // Two lines need one LineHeight step plus the last line's own glyph height, so no line gap
    // follows the last line.
    EXPECT_EQ(box.height(), BitmapFont::LineHeight + BitmapFont::GlyphHeight + 8);
    EXPECT_TRUE(TextBox::boxFor({}, 200).empty());
}

TEST(TextBox, IsWhiteTextOnBlackOverWhatWasThereAndLeavesTheRest)
{
    const Lines lines{ "97.4 fps", "130% cpu" };
    // Level 100 is neither the box's black nor its white, so a background pixel showing through
    // the box is counted in `other`.
    GreyImage image = grey(200, 200, 100);
    TextBox::draw(image, { 0, 0, 200, 200 }, lines);
    const PixelRect box = TextBox::boxFor(lines, 200);
    int white = 0, other = 0, outsideChanged = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
            const int level = image.at(x, y);
            if (!inside)
                outsideChanged += level != 100;
            else if (level == 255)
                ++white;
            else if (level != 0)
                ++other;
        }
    }
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_GT(white, 200) << "text in the box";
    EXPECT_EQ(other, 0) << "only text and black in the box";
}

TEST(TextBox, DrawsEachGlyphDotAsAScaledSquare)
{
    // '.' is a 2 x 2 dot block in columns 1-2 of the bottom two rows: 4 x 4 pixels at scale 2.
    GreyImage image(200, 200);
    TextBox::draw(image, { 0, 0, 200, 200 }, Lines{ "." });
    const PixelRect box = TextBox::boxFor(Lines{ "." }, 200);
    std::set<std::pair<int, int>> expected;
    for (int y = 0; y < 2 * BitmapFont::Scale; ++y) {
        // With the box's bottom edge y1 at 192, which is exclusive, and 4 pixels of padding, the
        // dot fills rows 187 up to 184. Across, it starts at 8 + 4 plus one blank dot column of 2,
        // so it covers columns 14 to 17.
        for (int x = 0; x < 2 * BitmapFont::Scale; ++x)
            expected.insert({ box.x0 + 4 + BitmapFont::Scale + x, box.y1 - 4 - 1 - y });
    }
    EXPECT_EQ(litPixels(image), expected);

    // Different text, different pixels; an unknown character still shows.
    const auto litFor = [](const std::string &text) {
        GreyImage drawn(200, 200);
        TextBox::draw(drawn, { 0, 0, 200, 200 }, Lines{ text });
        return litPixels(drawn).size();
    };
    EXPECT_GT(litFor("8"), litFor("1"));
    EXPECT_GT(litFor("#"), 0u);
    EXPECT_EQ(litFor(" "), 0u);
}

TEST(TextBox, StaysInsideItsClipAndInsideASmallImage)
{
    const Lines lines{ "97.4 fps", "130% cpu" };
    GreyImage clipped = grey(200, 200, 100);
    TextBox::draw(clipped, { 0, 0, 30, 200 }, lines);
    for (int y = 0; y < 200; ++y) {
        for (int x = 30; x < 200; ++x)
            ASSERT_EQ(clipped.at(x, y), 100) << x << "," << y;
    }
    // In an image 10 high the box's bottom edge is at 10 - 8 = 2, so most of the box lies above
    // the image and only rows 0 and 1 of it remain. Pixel (8, 1) is in its padding, hence black.
    GreyImage tiny = grey(10, 10, 100);
    TextBox::draw(tiny, { 0, 0, 10, 10 }, lines);
    EXPECT_EQ(tiny.at(7, 0), 100) << "the box starts 8 pixels in";
    EXPECT_EQ(tiny.at(8, 1), 0);
}
