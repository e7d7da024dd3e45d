#ifndef ORRERY_RASTER_WHITE_BLEND_H
#define ORRERY_RASTER_WHITE_BLEND_H

#include <cstdint>

// White over a level with alpha, in 8 bits: alpha + level * (255 - alpha) / 255, the product
// rounded as an 8-bit GL blend rounds it, so that overlapping segments add up as they do there.
inline std::uint8_t blendWhite(std::uint8_t level, unsigned alpha)
{
    const unsigned product = level * (255u - alpha) + 128u;
    return static_cast<std::uint8_t>(alpha + ((product + (product >> 8)) >> 8));
}

#endif
