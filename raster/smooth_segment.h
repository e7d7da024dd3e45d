#ifndef ORRERY_RASTER_SMOOTH_SEGMENT_H
#define ORRERY_RASTER_SMOOTH_SEGMENT_H

#include "grey_image.h"
#include "pixel_rect.h"

// One segment of an anti-aliased outline, as Mesa's software renderer draws a smooth GL line: a
// quad half a pixel longer than the segment at each end and, for widths above one pixel, half a
// pixel wider on each side, whose coverage falls off linearly towards its edges. Coordinates are
// the image's (y down), a pixel's centre at +0.5.
struct SmoothSegment
{
    SmoothSegment() = default;
    SmoothSegment(float x0, float y0, float x1, float y1, float width);

    // The same segment elsewhere: its shape does not depend on where it lies.
    SmoothSegment movedBy(float dx, float dy) const;
    // The pixels it may touch.
    PixelRect bounds() const;

    float middleX = 0;
    float middleY = 0;
    float c = 1;  // the direction, as the renderer finds it through the angle
    float s = 0;
    float halfLength = 0;  // from the middle to the quad's ends
    float halfWidth = 0;   // and to its sides
    float reachX = 0;      // from the middle to the quad's farthest corner
    float reachY = 0;
};

// White blended over the pixels of clip that the segment covers, with its coverage as alpha.
void drawSmoothSegment(GreyImage &image, const PixelRect &clip, const SmoothSegment &segment);

// Each of the segments whole, in turn.
void drawSmoothSegments(GreyImage &image, const SmoothSegment *segments, int count);

// The widest kernel the segments are drawn with from now on: 8 columns at a time (where the
// processor has AVX2), 4 (SSE2) or 1. All give the same levels; the tests hold them to that.
void limitSegmentKernels(int columns);

#endif
