#ifndef ORRERY_RASTER_GREY_IMAGE_H
#define ORRERY_RASTER_GREY_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture of 8-bit levels, top row first, as X11, Wayland and PNG take it. Everything the saver
// draws is white on black, so one level stands for red, green and blue alike.
struct GreyImage
{
    GreyImage() = default;
    GreyImage(int width, int height)
        : width(width), height(height), pixels(static_cast<std::size_t>(width) * height, 0)
    {
    }

    std::uint8_t *row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint8_t *row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
    std::uint8_t at(int x, int y) const { return row(y)[x]; }

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

#endif
