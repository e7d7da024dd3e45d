#ifndef ORRERY_RASTER_DOT_H
#define ORRERY_RASTER_DOT_H

#include "pixel_rect.h"

// The 3 x 3 pixels of a satellite's dot at (x, y) in the world (y up), in an image of width x
// height pixels: those whose centres lie within 1.5 pixels of where the renderer puts it, its
// position snapped to 1/256 of a pixel.
PixelRect dotPixels(float x, float y, int width, int height);

#endif
