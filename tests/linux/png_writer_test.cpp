/*
 * Writes small grey pictures with writePng and reads the good one back through PngFile, and checks
 * that a bad path or an empty picture makes it return false.
 */
#include "png_writer.h"

#include "png_file.h"
#include "private_temp_dir.h"

#include <gtest/gtest.h>

namespace {

std::string tempPath(const char *name)
{
    return privateTempDir() + name;
}

} // namespace

TEST(PngWriter, WritesOpaqueGreyAsRgbWithTheTopRowFirst)
{
    GreyImage picture(3, 2);
    // The rows differ, so a file written bottom row first would read 255 at (1, 0), not 10.
    picture.row(0)[1] = 10;
    picture.row(1)[0] = picture.row(1)[1] = picture.row(1)[2] = 255;
    std::string path = tempPath("rows.png");
    std::string error;
    ASSERT_TRUE(writePng(path, picture, error)) << error;

    PngFile png(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_FALSE(png.hasAlpha) << "a transparent background would show white on a web page";
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(png.pixel(1, 0)[channel], 10);
        // Not set above: a new GreyImage must start black.
        EXPECT_EQ(png.pixel(0, 0)[channel], 0);
        for (unsigned x = 0; x < 3; ++x)
            EXPECT_EQ(png.pixel(x, 1)[channel], 255) << "the picture's second row is the file's";
    }
}

TEST(PngWriter, ReportsAFileItCannotCreate)
{
    std::string error;
    // A missing parent folder fails even for root, which ignores write permissions.
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", GreyImage(1, 1), error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

TEST(PngWriter, RefusesAnEmptyPicture)
{
    std::string error;
    // The folder is writable, so only the picture can cause the refusal.
    EXPECT_FALSE(writePng(tempPath("empty.png"), GreyImage(), error));
}
