#ifndef ORRERY_RASTER_TEXT_BOX_H
#define ORRERY_RASTER_TEXT_BOX_H

#include "grey_image.h"
#include "pixel_rect.h"

#include <string>
#include <vector>

// The frame-rate text of --fps: white lines on a black box 8 pixels from the bottom-left corner,
// over everything else.
namespace TextBox {

// The box the lines cover in an image height pixels high; empty without lines.
PixelRect boxFor(const std::vector<std::string> &lines, int height);

// The box and its text, within clip.
void draw(GreyImage &image, const PixelRect &clip, const std::vector<std::string> &lines);

} // namespace TextBox

#endif
