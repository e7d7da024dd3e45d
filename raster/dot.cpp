#include "dot.h"

#include <cmath>

namespace {

// Pixels whose centres lie within 1.5 pixels of a position snapped to 1/256 of a pixel (an
// offset from the first centre), the far end included across and the near one down.
int firstAcross(long snapped)
{
    return static_cast<int>((snapped - 384) >> 8) + 1;
}

int pastAcross(long snapped)
{
    return static_cast<int>((snapped + 384) >> 8) + 1;
}

int firstDown(long snapped)
{
    return static_cast<int>((snapped - 384 + 255) >> 8);
}

int pastDown(long snapped)
{
    return static_cast<int>((snapped + 384 + 255) >> 8);
}

// One coordinate through the projection and the viewport in float, as the renderer takes it;
// scale is negative for y, which the renderer counts from the top.
float toWindow(float world, int size, float scale)
{
    const float clip = (2.0f / static_cast<float>(size)) * world - 1.0f;
    return clip * scale + 0.5f * static_cast<float>(size);
}

} // namespace

PixelRect dotPixels(float x, float y, int width, int height)
{
    const float wx = toWindow(x, width, 0.5f * static_cast<float>(width));
    const float wy = toWindow(y, height, -0.5f * static_cast<float>(height));
    const long sx = std::lround((wx - 0.5f) * 256.0f);
    const long sy = std::lround((wy - 0.5f) * 256.0f);
    return { firstAcross(sx), firstDown(sy), pastAcross(sx), pastDown(sy) };
}
