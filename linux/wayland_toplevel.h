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
// configure brings another size. A frame is drawn only once the compositor has asked for the next
// one (a frame callback), so an output it does not show costs no drawing; the world still steps
// with the saver's clock, so every surface shows the picture of the same frame.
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

    // One tick of the saver's frame clock: draws a frame, or only steps the world when the
    // compositor has not asked for one; dispatch: a dot is sent on after it.
    void frame(bool dispatch);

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
