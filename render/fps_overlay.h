#ifndef ORRERY_FPS_OVERLAY_H
#define ORRERY_FPS_OVERLAY_H

#include <string>
#include <vector>

// The frame-rate text of --fps: white lines on a black box in the bottom-left corner, drawn over
// a finished frame with OpenGL 1.1. Whatever GL state it sets it restores, so the next frame is
// drawn exactly as if it had not been there.
namespace FpsOverlay {

// The box the text covers, in window pixels from the bottom-left corner.
struct Box
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Box boxFor(const std::vector<std::string> &lines);

// width and height: the drawable's size, the frame's viewport.
void draw(int width, int height, const std::vector<std::string> &lines);

} // namespace FpsOverlay

#endif
