#include "wayland_buffer_geometry.h"

#include <algorithm>

namespace {

BufferGeometry scaled(int width, int height, int scale)
{
    scale = std::max(scale, 1);
    return { width * scale, height * scale, scale, false };
}

} // namespace

BufferGeometry fullScreenGeometry(int width, int height, int pixelWidth, int pixelHeight, int outputScale,
                                  bool viewporter)
{
    const int scale = std::max(outputScale, 1);
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return scaled(width, height, scale);
    // Not configured yet (sway's first configure): the mode's pixels at the output's scale, or
    // unscaled where the scale does not divide them; a configure with the size follows.
    if (width <= 0 || height <= 0) {
        const bool divides = pixelWidth % scale == 0 && pixelHeight % scale == 0;
        return { pixelWidth, pixelHeight, divides ? scale : 1, false };
    }
    if (width * scale == pixelWidth && height * scale == pixelHeight)
        return { pixelWidth, pixelHeight, scale, false };
    // A fractional scale: wl_output.scale is rounded up, and only a viewport avoids resampling.
    if (viewporter)
        return { pixelWidth, pixelHeight, 1, true };
    return scaled(width, height, scale);
}

BufferGeometry windowGeometry(int width, int height, int integerScale, int preferred120, bool viewporter)
{
    if (preferred120 > 0 && viewporter) {
        if (preferred120 % 120 == 0)
            return scaled(width, height, preferred120 / 120);
        // The protocol's rounding: half away from zero.
        return { (width * preferred120 + 60) / 120, (height * preferred120 + 60) / 120, 1, true };
    }
    return scaled(width, height, integerScale);
}
