#ifndef ORRERY_LINUX_WAYLAND_TOPLEVEL_H
#define ORRERY_LINUX_WAYLAND_TOPLEVEL_H

#include "egl_window_context.h"

#include <cstdint>
#include <memory>

class FrameRateMeter;
class Scene;
struct wl_callback;
struct wl_callback_listener;
struct wl_compositor;
struct wl_egl_window;
struct wl_output;
struct wl_surface;
struct xdg_surface;
struct xdg_surface_listener;
struct xdg_toplevel;
struct xdg_toplevel_listener;
struct xdg_wm_base;

// One of the saver's surfaces with a world of its size: full screen on one output, or the window
// of --window. The world is built on the compositor's first configure and built anew when a
// configure brings another size. Each tick of the saver's frame clock is one frame of the world,
// drawn once the compositor has asked for the next frame (a frame callback): at once, or as soon
// as the callback comes. A tick still waiting when the next one comes is stepped undrawn, so the
// world keeps the clock's time, every picture is the one X11 shows for that frame, and an output
// the compositor does not show costs no drawing.
class WaylandToplevel
{
public:
    // fullScreenOn: the output to cover; nullptr for a window of width x height, which is also
    // the size a compositor that leaves it to the client gets.
    WaylandToplevel(wl_compositor *compositor, xdg_wm_base *wmBase, EglWindowContext &context,
                    wl_output *fullScreenOn, int width, int height, bool fps);
    ~WaylandToplevel();
    WaylandToplevel(const WaylandToplevel &) = delete;
    WaylandToplevel &operator=(const WaylandToplevel &) = delete;

    wl_output *output() const { return fullScreenOn; }
    bool closeRequested() const { return closed; }
    // False once EGL refused the surface (one line on stderr said so).
    bool usable() const { return !failed; }

    // tick: the frame clock's next frame is due (dispatch: a dot is sent on after it). Draws the
    // frame due when the compositor has asked for one.
    void frame(bool tick, bool dispatch);

private:
    static const xdg_surface_listener surfaceListener;
    static const xdg_toplevel_listener toplevelListener;
    static const wl_callback_listener frameListener;

    bool prepare();

    EglWindowContext &context;
    wl_output *fullScreenOn;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    wl_egl_window *window = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    wl_callback *frameRequest = nullptr;  // the last frame's, until the compositor wants the next
    bool owed = false;                    // a tick not drawn yet
    bool owedDispatch = false;            // and a dot to send on after it

    int width;          // the size the world has, or will have once built
    int height;
    bool configured = false;
    bool sizeChanged = true;
    bool closed = false;
    bool failed = false;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<FrameRateMeter> meter;
};

#endif
