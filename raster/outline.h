#ifndef ORRERY_RASTER_OUTLINE_H
#define ORRERY_RASTER_OUTLINE_H

#include "grey_image.h"
#include "pixel_rect.h"
#include "smooth_segment.h"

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

    // Draws the outline of a body at (x, y) in the world (y up) into the pixels of clip, as the
    // world's window of the image's size shows it.
    void draw(GreyImage &image, const PixelRect &clip, float x, float y) const;

    float radius;

private:
    struct Edge
    {
        float x0, y0, x1, y1;  // its end points from the centre, in the world's axes
        SmoothSegment segment;  // about the centre, in the image's axes
    };
    std::vector<Edge> edges;
    float reach;
};

#endif
