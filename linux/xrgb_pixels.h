#ifndef ORRERY_LINUX_XRGB_PIXELS_H
#define ORRERY_LINUX_XRGB_PIXELS_H

#include <cstdint>

// Levels as 32-bit pixels with the level in each of red, green and blue, and top in the byte
// above them (X11's 24-bit visuals ignore it, Wayland's XRGB8888 too). The screens' images are
// far larger than the caches and the server or compositor reads them next, so the stores go
// around the caches where the pixels are aligned for it.
void widenToXrgb(const std::uint8_t *levels, std::uint32_t *pixels, int count, std::uint8_t top);

// Stores that went around the caches are seen by the X server or compositor after this.
void finishWideningToXrgb();

#endif
