/*
 * Passes small RGBA buffers to writePngFromGl and reads the result back with PngFile, which shows
 * the row order and the dropped alpha; the failure cases need only the return value and the error
 * text.
 */
#include "png_writer.h"

#include "png_file.h"
#include "private_temp_dir.h"

#include <gtest/gtest.h>

namespace {

std::string tempPath(const char *name)
{
    // The folder's path already ends in a slash.
    return privateTempDir() + name;
}

} // namespace

TEST(PngWriter, WritesOpaqueRgbWithTheTopRowFirst)
{
    // Three columns, two rows, as glReadPixels gives them: the bottom row (red, with alpha 0) first.
    const std::vector<std::uint8_t> bottomUp = {
        255, 0, 0, 0,    255, 0, 0, 0,    255, 0, 0, 0,
        0, 0, 255, 255,  10, 20, 30, 255, 0, 0, 255, 255,
    };
    std::string path = tempPath("rows.png");
    std::string error;
    ASSERT_TRUE(writePngFromGl(path, 3, 2, bottomUp, error)) << error;

    PngFile png(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_FALSE(png.hasAlpha) << "a transparent background would show white on a web page";
    // This pixel is in the second input row, at byte (1 * 3 + 1) * 4 = 16, and must come out in
    // the top row.
    EXPECT_EQ(png.pixel(1, 0)[0], 10);
    EXPECT_EQ(png.pixel(1, 0)[1], 20);
    EXPECT_EQ(png.pixel(1, 0)[2], 30);
    EXPECT_EQ(png.pixel(0, 0)[2], 255);
    for (unsigned x = 0; x < 3; ++x) {
        EXPECT_EQ(png.pixel(x, 1)[0], 255) << "the GL's first row is the picture's bottom";
        EXPECT_EQ(png.pixel(x, 1)[2], 0);
    }
}

TEST(PngWriter, ReportsAFileItCannotCreate)
{
    std::string error;
    std::vector<std::uint8_t> pixel(4, 0);
    EXPECT_FALSE(writePngFromGl("/nonexistent-dir/x.png", 1, 1, pixel, error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

TEST(PngWriter, RefusesPixelsThatDoNotMatchTheSize)
{
    std::string error;
    // 20 bytes, where 3 x 2 RGBA pixels take 24.
    std::vector<std::uint8_t> pixels(4 * 5, 0);
    EXPECT_FALSE(writePngFromGl(tempPath("short.png"), 3, 2, pixels, error));
}
