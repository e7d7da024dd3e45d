#ifndef ORRERY_TESTS_SURFACE_COPY_H
#define ORRERY_TESTS_SURFACE_COPY_H

#include <wayland-server.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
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
        long lit = 0;           // the damaged pixels that are not black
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
        // The damage as spans of each row, cut to the buffer.
        std::vector<std::vector<std::pair<int, int>>> spans(height);
        auto mark = [&](double x0, double y0, double x1, double y1) {
            const int left = static_cast<int>(std::max(x0, 0.0)), top = static_cast<int>(std::max(y0, 0.0));
            const int right = static_cast<int>(std::min(x1, static_cast<double>(width)));
            const int bottom = static_cast<int>(std::min(y1, static_cast<double>(height)));
            for (int y = top; y < bottom && left < right; ++y)
                spans[y].push_back({ left, right });
        };
        for (const Rect &r : pendingBuffer)
            mark(r.x, r.y, static_cast<double>(r.x) + r.width, static_cast<double>(r.y) + r.height);
        // From the surface's coordinates, rounded outwards, as compositors do.
        const bool viewport = destinationWidth > 0 && destinationHeight > 0;
        const double sx = viewport ? static_cast<double>(width) / destinationWidth : scale;
        const double sy = viewport ? static_cast<double>(height) / destinationHeight : scale;
        for (const Rect &r : pendingSurface) {
            mark(std::floor(r.x * sx), std::floor(r.y * sy), std::ceil((static_cast<double>(r.x) + r.width) * sx),
                 std::ceil((static_cast<double>(r.y) + r.height) * sy));
        }
        done.rectangles = static_cast<int>(pendingBuffer.size() + pendingSurface.size());
        done.surfaceDamage = !pendingSurface.empty();
        pendingBuffer.clear();
        pendingSurface.clear();

        wl_shm_buffer_begin_access(buffer);
        const auto *data = static_cast<const std::uint8_t *>(wl_shm_buffer_get_data(buffer));
        for (int y = 0; y < height; ++y) {
            const auto *row = reinterpret_cast<const std::uint32_t *>(data + static_cast<size_t>(y) * stride);
            std::uint32_t *copied = pixels.data() + static_cast<size_t>(y) * width;
            std::sort(spans[y].begin(), spans[y].end());
            int covered = 0;  // the row's pixels left of this are counted
            for (const auto &span : spans[y]) {
                const int from = std::max(span.first, covered);
                if (from >= span.second)
                    continue;
                std::memcpy(copied + from, row + from, static_cast<size_t>(span.second - from) * 4);
                done.pixels += span.second - from;
                done.lit += std::count_if(row + from, row + span.second, [](std::uint32_t word) { return (word & 0xffffffu) != 0; });
                covered = span.second;
            }
            // Whole words: the saver's X is always 0xff, so equal pictures are equal words.
            if (std::memcmp(copied, row, static_cast<size_t>(width) * 4) != 0) {
                for (int x = 0; x < width; ++x)
                    done.differing += copied[x] != row[x];
            }
        }
        wl_shm_buffer_end_access(buffer);
        done.bufferPixels = static_cast<long>(width) * height;
        return done;
    }

private:
    static constexpr std::uint32_t Nothing = 0;  // X 0: no word the saver writes

    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<Rect> pendingBuffer;
    std::vector<Rect> pendingSurface;
};

#endif
