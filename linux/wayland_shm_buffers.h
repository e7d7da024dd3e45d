#ifndef ORRERY_LINUX_WAYLAND_SHM_BUFFERS_H
#define ORRERY_LINUX_WAYLAND_SHM_BUFFERS_H

#include "grey_image.h"
#include "tile_grid.h"

#include <cstdint>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_buffer_listener;
struct wl_shm;
struct wl_surface;

// The pictures of one Wayland surface, in memory shared with the compositor (wl_shm, XRGB8888).
// A buffer the compositor still reads is left alone: a frame goes into one it has released, which
// first takes the tiles that changed since it last held the picture, and the commit's damage names
// only the tiles that changed since the last picture attached, so that a compositor that keeps its
// own copy of the surface updates just those.
class WaylandShmBuffers
{
public:
    // More buffers than this would mean a compositor that holds on to them: frames wait instead.
    static constexpr int MostBuffers = 3;

    explicit WaylandShmBuffers(wl_shm *shm);
    ~WaylandShmBuffers();
    WaylandShmBuffers(const WaylandShmBuffers &) = delete;
    WaylandShmBuffers &operator=(const WaylandShmBuffers &) = delete;

    // Buffers of another size from now on, for pictures of that size. False, with a line on
    // stderr, when wl_shm cannot share a buffer that large.
    bool resize(int width, int height);

    // Notes what the last drawing of the picture changed; call after every drawing.
    void changed(const TileGrid &tiles);

    // The next picture attached damages the whole buffer: the compositor shows it anew, at
    // another scale or through another viewport.
    void damageAll();

    // A buffer is free for the next picture, or another can be made: drawing one now is not in
    // vain.
    bool ready() const;

    // Attaches the picture to the surface with damage for what changed since the last picture
    // attached, for the caller to commit: in buffer pixels where damageInBuffer (wl_surface version
    // 4), else in the surface's coordinates, the buffer being shown at surfaceWidth x
    // surfaceHeight. False when no buffer was free, or one could not be made.
    bool attach(wl_surface *surface, const GreyImage &picture, bool damageInBuffer, int surfaceWidth,
                int surfaceHeight);

    // False once a buffer could not be made (one line on stderr said why).
    bool usable() const { return !failed; }

private:
    struct Buffer;
    static const wl_buffer_listener releaseListener;

    Buffer *freeBuffer();
    void copy(Buffer &buffer, const GreyImage &picture);

    wl_shm *shm;
    int width = 0;
    int height = 0;
    std::vector<std::unique_ptr<Buffer>> buffers;
    TileGrid sinceAttached;  // the damage the next commit carries
    bool failed = false;
};

#endif
