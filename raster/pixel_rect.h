#ifndef ORRERY_RASTER_PIXEL_RECT_H
#define ORRERY_RASTER_PIXEL_RECT_H

#include <algorithm>

// A rectangle of whole pixels of an image, x0 <= x < x1 and y0 <= y < y1, top row first.
struct PixelRect
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    PixelRect intersected(const PixelRect &other) const
    {
        return { std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1) };
    }
    bool operator==(const PixelRect &other) const
    {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
    }
};

#endif
