// The WGL offscreen context: a colour buffer of the requested size that can be drawn into and read
// back bottom row first, under Wine on Xvfb with Mesa.
#include "offscreen_context.h"

#include <windows.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

namespace {

struct Rgba
{
    int r, g, b, a;
};

Rgba pixelAt(const std::vector<std::uint8_t> &pixels, int width, int x, int y)
{
    const std::uint8_t *p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return { p[0], p[1], p[2], p[3] };
}

void expectPixel(const std::vector<std::uint8_t> &pixels, int width, int x, int y, Rgba want)
{
    Rgba got = pixelAt(pixels, width, x, y);
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
        << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << "," << got.b
        << ", expected " << want.r << "," << want.g << "," << want.b;
}

// Clears the whole buffer blue, then a 2-pixel band along the bottom edge red and the top-right
// pixel green, using the scissor box so no transformation is involved.
void paintMarks(int width, int height)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(width - 1, height - 1, 1, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

struct SizeCase
{
    int width;
    int height;
};

class OffscreenContextSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(OffscreenContextSizeTest, ReadsBackWhatWasDrawnBottomRowFirst)
{
    const SizeCase size = GetParam();
    OffscreenContext context(size.width, size.height);
    ASSERT_TRUE(context.isValid()) << context.error();
    EXPECT_NE(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(context.width(), size.width);
    EXPECT_EQ(context.height(), size.height);

    paintMarks(size.width, size.height);
    std::vector<std::uint8_t> pixels = context.readPixels();

    ASSERT_EQ(pixels.size(), static_cast<size_t>(size.width) * size.height * 4);
    const Rgba red = { 255, 0, 0, 255 }, green = { 0, 255, 0, 255 }, blue = { 0, 0, 255, 255 };
    expectPixel(pixels, size.width, 0, 0, red);
    expectPixel(pixels, size.width, size.width - 1, 1, red);
    expectPixel(pixels, size.width, 0, 2, blue);
    expectPixel(pixels, size.width, size.width - 1, size.height - 1, green);
    expectPixel(pixels, size.width, size.width - 2, size.height - 1, blue);
}

// Larger than the harness's 1280 x 800 screen, and an odd width that rows must not be padded for.
INSTANTIATE_TEST_SUITE_P(Sizes, OffscreenContextSizeTest,
                         testing::Values(SizeCase{ 64, 32 }, SizeCase{ 33, 17 }, SizeCase{ 1920, 1200 }),
                         [](const testing::TestParamInfo<SizeCase> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(OffscreenContextTest, CanBeMadeAgainAfterTheFirstIsGone)
{
    for (int round = 0; round < 3; ++round) {
        OffscreenContext context(16, 16);
        ASSERT_TRUE(context.isValid()) << "round " << round << ": " << context.error();
        paintMarks(16, 16);
        expectPixel(context.readPixels(), 16, 0, 0, { 255, 0, 0, 255 });
    }
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "destruction leaves no context current";
}

TEST(OffscreenContextTest, EmptySizeIsInvalidWithAReason)
{
    OffscreenContext context(0, 10);
    EXPECT_FALSE(context.isValid());
    EXPECT_FALSE(context.error().empty());
    EXPECT_EQ(context.readPixels().size(), 0u);
}

} // namespace
