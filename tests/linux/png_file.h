/*
 * Decodes a whole PNG in the constructor through libpng's simplified API; test ok before using the
 * pixels, since a failed read throws nothing.
 */
#ifndef ORRERY_TESTS_PNG_FILE_H
#define ORRERY_TESTS_PNG_FILE_H

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// A PNG read back for checking: its header as stored, and its pixels as RGB rows, top first.
struct PngFile
{
    bool ok = false;
    unsigned width = 0;
    unsigned height = 0;
    bool hasAlpha = false;
    bool grey = false;
    std::vector<std::uint8_t> rgb;

    explicit PngFile(const std::string &path)
    {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return;
        width = image.width;
        height = image.height;
        hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        grey = (image.format & PNG_FORMAT_FLAG_COLOR) == 0;
        // Must follow the two flag tests above, because it replaces the stored format with the one
        // libpng is to convert to.
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    }

    // Unchecked: x and y must lie inside the picture. At width 3, pixel (1, 1) starts at byte 12.
    const std::uint8_t *pixel(unsigned x, unsigned y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

#endif
