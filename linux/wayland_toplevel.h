#ifndef ORRERY_LINUX_WAYLAND_TOPLEVEL_H
#define ORRERY_LINUX_WAYLAND_TOPLEVEL_H

#include "wayland_buffer_geometry.h"
#include "wayland_globals.h"
#include "wayland_shm_buffers.h"

#include <cstdint>
#include <memory>
#include <vector>

class FrameRateMeter;
class Scene;
class ScenePicture;
class WaylandOutput;
struct wl_callback;
struct wl_callback_listener;
struct wl_surface;
struct wl_surface_listener;
struct wp_fractional_scale_v1;
struct wp_fractional_scale_v1_listener;
struct wp_viewport;
struct xdg_surface;
struct xdg_surface_listener;
struct xdg_toplevel;
struct xdg_toplevel_listener;

// One of the saver's surfaces with a world of its buffer's pixel size: full screen on one output,
// or the window of --window. The buffer has the pixels the compositor shows it on, at the
// output's scale (wayland_buffer_geometry.h); the world is built on the compositor's first
// configure and built anew when the buffer's size changes, with a configure or a new scale. Each
// tick of the saver's frame clock is one frame of the world, drawn once the compositor has asked
// for the next frame (a frame callback): at once, or as soon as the callback comes. A tick still
// waiting when the next one comes is stepped undrawn, so the world keeps the clock's time, every
// picture is the one X11 shows for that frame, and an output the compositor does not show costs
// no drawing.
class WaylandToplevel
{
public:
    // fullScreenOn: the output to cover; nullptr for a window of width x height, which is also
    // the size a compositor that leaves it to the client gets. A window takes the scale of the
    // outputs it enters, and windowScale until it enters one.
    WaylandToplevel(const WaylandGlobals &globals, WaylandOutput *fullScreenOn, int width, int height,
                    int windowScale, bool fps);
    ~WaylandToplevel();
    WaylandToplevel(const WaylandToplevel &) = delete;
    WaylandToplevel &operator=(const WaylandToplevel &) = delete;

    WaylandOutput *output() const { return fullScreenOn; }
    wl_surface *waylandSurface() const { return surface; }
    bool closeRequested() const { return closed; }
    // False once a buffer could not be made (one line on stderr said so).
    bool usable() const { return buffers.usable(); }

    // The output's mode or scale changed (its done event); one that is gone is left.
    void outputChanged(WaylandOutput &changed);
    void outputGone(WaylandOutput &gone);

    // tick: the frame clock's next frame is due (dispatch: a dot is sent on after it). Draws the
    // frame due when the compositor has asked for one.
    void frame(bool tick, bool dispatch);

private:
    static const xdg_surface_listener surfaceListener;
    static const xdg_toplevel_listener toplevelListener;
    static const wl_surface_listener waylandSurfaceListener;
    static const wp_fractional_scale_v1_listener fractionalScaleListener;
    static const wl_callback_listener frameListener;

    void update();
    int windowIntegerScale() const;
    void prepare();
    void present();

    WaylandOutput *fullScreenOn;
    wp_viewporter *viewporter;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    wp_viewport *viewport = nullptr;
    wp_fractional_scale_v1 *fractionalScale = nullptr;
    WaylandShmBuffers buffers;
    bool damageInBuffer;  // the compositor takes damage in buffer pixels (wl_surface version 4)
    wl_callback *frameRequest = nullptr;  // the last frame's, until the compositor wants the next
    bool owed = false;                    // a tick not drawn yet
    bool owedDispatch = false;            // and a dot to send on after it

    int width;              // the surface's size, the compositor's or the one asked for
    int height;
    bool sized = false;     // the compositor gave the size
    int windowScale;
    int preferred120 = 0;   // the fractional scale the compositor prefers for a window
    bool scalable;          // the compositor takes a buffer scale (wl_surface version 3)
    std::vector<WaylandOutput *> entered;
    BufferGeometry geometry;
    bool configured = false;
    bool sizeChanged = true;         // the world needs building at the buffer's size
    bool presentationChanged = true;  // scale or viewport to send with the next buffer
    bool closed = false;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<ScenePicture> picture;
    std::unique_ptr<FrameRateMeter> meter;
};

#endif
