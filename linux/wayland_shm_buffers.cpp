/*
 * Hands a surface its pictures in wl_shm memory, reusing at most MostBuffers buffers. After resize
 * has set the size, changed adds a drawing's tiles to each buffer's stale grid and to
 * sinceAttached; attach then brings one free buffer up to date, attaches it and sends
 * sinceAttached as damage. The two records are separate because a buffer may lag several pictures
 * behind, while the damage only spans the time since the last attach. A buffer stays busy from
 * attach until its release event. Once failed is set nothing clears it, and attach returns false
 * from then on.
 */
#include "wayland_shm_buffers.h"

#include "xrgb_pixels.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A buffer's edge in the surface's coordinates, rounded down (first) or up (last), so that damage
// there covers every changed pixel.
int toSurface(int pixel, int surfaceSize, int bufferSize, bool up)
{
    // The product is 64-bit since two ints could overflow. Pixel 65 of a 150-pixel buffer on a
    // 100-unit surface gives 6500 / 150: 43 rounded down, 44 rounded up.
    const std::int64_t scaled = static_cast<std::int64_t>(pixel) * surfaceSize;
    return static_cast<int>((scaled + (up ? bufferSize - 1 : 0)) / bufferSize);
}

} // namespace

// Held by unique_ptr, so the address given to the release listener stays valid when the vector
// grows.
struct WaylandShmBuffers::Buffer
{
    wl_buffer *buffer = nullptr;
    std::uint32_t *pixels = nullptr;
    size_t bytes = 0;
    bool busy = false;  // attached, and not released by the compositor yet
    TileGrid stale;     // tiles of the picture this buffer does not hold yet

    ~Buffer()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (pixels)
            munmap(pixels, bytes);
    }
};

const wl_buffer_listener WaylandShmBuffers::releaseListener = {
    [](void *data, wl_buffer *) { static_cast<Buffer *>(data)->busy = false; },
};

WaylandShmBuffers::WaylandShmBuffers(wl_shm *shm) : shm(shm)
{
}

WaylandShmBuffers::~WaylandShmBuffers() = default;

bool WaylandShmBuffers::resize(int newWidth, int newHeight)
{
    buffers.clear();
    width = newWidth;
    height = newHeight;
    sinceAttached = TileGrid(width, height);
    sinceAttached.markAll();
    // A pool's size is a 32-bit number of bytes.
    if (static_cast<std::int64_t>(width) * 4 * height > INT32_MAX) {
        std::fprintf(stderr, "orrery: a %dx%d Wayland buffer is larger than the 2 GiB that wl_shm can share\n", width,
                     height);
        failed = true;
    }
    return !failed;
}

void WaylandShmBuffers::changed(const TileGrid &tiles)
{
    sinceAttached.add(tiles);
    // Busy buffers are marked too: they miss this drawing and must catch up when next reused.
    for (const auto &buffer : buffers)
        buffer->stale.add(tiles);
}

void WaylandShmBuffers::damageAll()
{
    // Only the damage grows; the stale grids stay as they are, since the buffers' pixels are still
    // right.
    sinceAttached.markAll();
}

bool WaylandShmBuffers::ready() const
{
    if (static_cast<int>(buffers.size()) < MostBuffers)
        return true;
    for (const auto &buffer : buffers) {
        if (!buffer->busy)
            return true;
    }
    return false;
}

WaylandShmBuffers::Buffer *WaylandShmBuffers::freeBuffer()
{
    for (const auto &buffer : buffers) {
        if (!buffer->busy)
            return buffer.get();
    }
    if (static_cast<int>(buffers.size()) >= MostBuffers)
        return nullptr;

    std::unique_ptr<Buffer> made(new Buffer);
    const int stride = width * 4;
    made->bytes = static_cast<size_t>(stride) * height;
    // The name shows in /proc/PID/maps, where the tests find the pictures the compositor is given.
    const int fd = memfd_create("orrery-picture", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(made->bytes)) != 0) {
        std::fprintf(stderr, "orrery: no shared memory for a %dx%d Wayland buffer: %s\n", width, height,
                     std::strerror(errno));
        if (fd >= 0)
            close(fd);
        failed = true;
        return nullptr;
    }
    void *memory = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        std::fprintf(stderr, "orrery: cannot map a %dx%d Wayland buffer: %s\n", width, height, std::strerror(errno));
        close(fd);
        failed = true;
        return nullptr;
    }
    made->pixels = static_cast<std::uint32_t *>(memory);
    // The pool takes its own duplicate of fd, and the buffer keeps the pool's memory alive, so
    // both pool and fd can go once the buffer exists.
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(made->bytes));
    made->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(made->buffer, &releaseListener, made.get());
    made->stale = TileGrid(width, height);
    // A new buffer holds nothing of the picture, so its first copy must write every tile.
    made->stale.markAll();
    buffers.push_back(std::move(made));
    return buffers.back().get();
}

void WaylandShmBuffers::copy(Buffer &buffer, const GreyImage &picture)
{
    for (const PixelRect &rect : buffer.stale.rectangles()) {
        for (int y = rect.y0; y < rect.y1; ++y) {
            // Rows have no padding (the stride is width * 4 bytes), so row y starts y * width
            // pixels in.
            const std::uint8_t *from = picture.row(y) + rect.x0;
            std::uint32_t *to = buffer.pixels + static_cast<size_t>(y) * width + rect.x0;
            widenToXrgb(from, to, rect.width(), 0xff);
        }
    }
    finishWideningToXrgb();
    buffer.stale.clear();
}

bool WaylandShmBuffers::attach(wl_surface *surface, const GreyImage &picture, bool damageInBuffer, int surfaceWidth,
                               int surfaceHeight)
{
    // Each early return leaves sinceAttached untouched, so the damage carries over to the next
    // successful attach.
    if (failed || picture.width != width || picture.height != height)
        return false;
    Buffer *buffer = freeBuffer();
    if (!buffer)
        return false;
    copy(*buffer, picture);
    wl_surface_attach(surface, buffer->buffer, 0, 0);
    for (const PixelRect &rect : sinceAttached.rectangles()) {
        if (damageInBuffer) {
            wl_surface_damage_buffer(surface, rect.x0, rect.y0, rect.width(), rect.height());
        } else {
            const int x0 = toSurface(rect.x0, surfaceWidth, width, false);
            const int y0 = toSurface(rect.y0, surfaceHeight, height, false);
            wl_surface_damage(surface, x0, y0, toSurface(rect.x1, surfaceWidth, width, true) - x0,
                              toSurface(rect.y1, surfaceHeight, height, true) - y0);
        }
    }
    sinceAttached.clear();
    buffer->busy = true;
    return true;
}
