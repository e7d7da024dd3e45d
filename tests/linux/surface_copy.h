#ifndef ORRERY_TESTS_SURFACE_COPY_H
#define ORRERY_TESTS_SURFACE_COPY_H

#include <wayland-server.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// What a compositor that keeps its own copy of a surface (a texture it updates) has of it: the
// damaged regions of each buffer committed, laid over what it had. Each commit tells what it
// damaged and whether the copy is then the whole buffer, as it must be: a pixel the damage left
// out is a trail of an old picture or a missing piece of the new one.
class SurfaceCopy
{
public:
    struct Rect
    {
        int x;
        int y;
        int width;
        int height;
    };

    struct Commit
    {
        int rectangles = 0;     // damage requests
        long pixels = 0;        // the buffer's pixels they cover
        long bufferPixels = 0;
        long differing = 0;     // pixels where the copy is not the buffer after the commit
        long lit = 0;           // the buffer's pixels that are not black
        bool surfaceDamage = false;  // some of it came in the surface's coordinates
        bool whole() const { return pixels == bufferPixels; }
    };

    // Damage for the next commit, in buffer pixels (wl_surface.damage_buffer) or in the surface's
    // coordinates (wl_surface.damage).
    void damageBuffer(Rect rect) { pendingBuffer.push_back(rect); }
    void damageSurface(Rect rect) { pendingSurface.push_back(rect); }

    // The buffer committed, shown at scale, or at destination's size (its width -1 when there is
    // no viewport). A copy of another size has nothing to carry over: it starts as no picture
    // would be, and only the damage fills it.
    Commit commit(wl_shm_buffer *buffer, int scale, int destinationWidth, int destinationHeight)
    {
        Commit done;
        const int bufferWidth = wl_shm_buffer_get_width(buffer);
        const int bufferHeight = wl_shm_buffer_get_height(buffer);
        const int stride = wl_shm_buffer_get_stride(buffer);
        if (bufferWidth != width || bufferHeight != height) {
            width = bufferWidth;
            height = bufferHeight;
            pixels.assign(static_cast<size_t>(width) * height, Nothing);
        }
        std::vector<std::uint8_t> damaged(static_cast<size_t>(width) * height, 0);
        auto mark = [&](long x0, long y0, long x1, long y1) {
            x0 = std::max(x0, 0L), y0 = std::max(y0, 0L), x1 = std::min(x1, static_cast<long>(width));
            y1 = std::min(y1, static_cast<long>(height));
            for (long y = y0; y < y1; ++y) {
                if (x1 > x0)
                    std::fill_n(damaged.begin() + y * width + x0, x1 - x0, 1);
            }
        };
        for (const Rect &r : pendingBuffer)
            mark(r.x, r.y, static_cast<long>(r.x) + r.width, static_cast<long>(r.y) + r.height);
        // From the surface's coordinates, rounded outwards, as compositors do.
        const bool viewport = destinationWidth > 0 && destinationHeight > 0;
        const double sx = viewport ? static_cast<double>(width) / destinationWidth : scale;
        const double sy = viewport ? static_cast<double>(height) / destinationHeight : scale;
        for (const Rect &r : pendingSurface) {
            mark(static_cast<long>(r.x * sx), static_cast<long>(r.y * sy),
                 static_cast<long>(std::ceil((static_cast<double>(r.x) + r.width) * sx)),
                 static_cast<long>(std::ceil((static_cast<double>(r.y) + r.height) * sy)));
        }
        done.rectangles = static_cast<int>(pendingBuffer.size() + pendingSurface.size());
        done.surfaceDamage = !pendingSurface.empty();
        pendingBuffer.clear();
        pendingSurface.clear();

        wl_shm_buffer_begin_access(buffer);
        const auto *data = static_cast<const std::uint8_t *>(wl_shm_buffer_get_data(buffer));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint32_t word;
                std::memcpy(&word, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
                word &= 0xffffffu;  // XRGB8888's X is no part of the picture
                const size_t at = static_cast<size_t>(y) * width + x;
                if (damaged[at]) {
                    pixels[at] = word;
                    ++done.pixels;
                }
                done.differing += pixels[at] != word;
                done.lit += word != 0;
            }
        }
        wl_shm_buffer_end_access(buffer);
        done.bufferPixels = static_cast<long>(width) * height;
        return done;
    }

private:
    static constexpr std::uint32_t Nothing = 0xff000000u;  // no RGB value: differs from every pixel

    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<Rect> pendingBuffer;
    std::vector<Rect> pendingSurface;
};

#endif
