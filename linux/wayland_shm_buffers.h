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
// first takes the tiles that changed since it last held the picture, and the commit's damage, in
// buffer pixels, names only the tiles that changed since the last picture attached.
class WaylandShmBuffers
{
public:
    // More buffers than this would mean a compositor that holds on to them: frames wait instead.
    static constexpr int MostBuffers = 3;

    explicit WaylandShmBuffers(wl_shm *shm);
    ~WaylandShmBuffers();
    WaylandShmBuffers(const WaylandShmBuffers &) = delete;
    WaylandShmBuffers &operator=(const WaylandShmBuffers &) = delete;

    // Buffers of another size from now on, for pictures of that size.
    void resize(int width, int height);

    // Notes what the last drawing of the picture changed; call after every drawing.
    void changed(const TileGrid &tiles);

    // Attaches the picture to the surface with damage for what changed since the last picture
    // attached (in buffer pixels where damageInBuffer, else the whole surface), for the caller to
    // commit. False when every buffer is still the compositor's, or memory ran out: the picture
    // waits for the next try.
    bool attach(wl_surface *surface, const GreyImage &picture, bool damageInBuffer);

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
