#ifndef ORRERY_RASTER_OUTLINE_H
#define ORRERY_RASTER_OUTLINE_H

#include "grey_image.h"
#include "pixel_rect.h"
#include "smooth_segment.h"
#include "tile_grid.h"

#include <utility>
#include <vector>

// A body's outline as the display list draws it: the unit circle's two loops scaled by the radius,
// each edge a smooth segment of width radius x 0.1. Only where the outline lies changes from body
// to body, so the segments are made once per radius, about the centre.
class Outline
{
public:
    explicit Outline(float radius);

    // Shared by every body of that radius; radii repeat, so there are few.
    static const Outline &ofRadius(float radius);

    // The pixels of an image height pixels high that the outline of a body at (x, y) may touch.
    PixelRect bounds(float x, float y, int height) const;

    // Marks the tiles that the outline of a body at (x, y) in the world (y up) may touch.
    void markTiles(TileGrid &tiles, float x, float y) const;

    // Draws the outline of a body at (x, y) into the pixels of the marked tiles, as the world's
    // window of the image's size shows it; whole, for an outline whose own tiles are all marked.
    void draw(GreyImage &image, const TileGrid &tiles, float x, float y, bool whole) const;

    float radius;

private:
    template <typename Visit>
    void forEachShownSegment(float x, float y, int width, int height, Visit visit) const;

    struct Edge
    {
        float x0, y0, x1, y1;  // its end points from the centre, in the world's axes
        SmoothSegment segment;  // about the centre, in the image's axes
    };
    std::vector<Edge> edges;
    float reach;
    // The pixels any segment may touch, from the pixel of the centre, for every position within it.
    std::vector<PixelRect> footprint;
    // Which tiles those are, from the centre's tile, for each place of the centre's pixel in its
    // tile; made when first needed.
    mutable std::vector<std::vector<std::pair<int, int>>> tilesByPlace;
    // The segments of the outline being drawn whole, kept for the next (the saver draws on one
    // thread).
    mutable std::vector<SmoothSegment> shown;
};

#endif
