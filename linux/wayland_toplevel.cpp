#include "wayland_toplevel.h"

#include "frame_rate_meter.h"
#include "saver_frame.h"
#include "scene.h"
#include "wayland_ignore.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>
#include <wayland-egl.h>

#include <cstdint>
#include <cstdio>

namespace {

WaylandToplevel *toplevelOf(void *data)
{
    return static_cast<WaylandToplevel *>(data);
}

} // namespace

const xdg_surface_listener WaylandToplevel::surfaceListener = {
    [](void *data, xdg_surface *shellSurface, uint32_t serial) {
        xdg_surface_ack_configure(shellSurface, serial);
        toplevelOf(data)->configured = true;
    },
};

const xdg_toplevel_listener WaylandToplevel::toplevelListener = {
    // 0 x 0 leaves the size to the client: the one it has.
    [](void *data, xdg_toplevel *, int32_t width, int32_t height, wl_array *) {
        WaylandToplevel *self = toplevelOf(data);
        if (width > 0 && height > 0 && (width != self->width || height != self->height)) {
            self->width = width;
            self->height = height;
            self->sizeChanged = true;
        }
    },
    [](void *data, xdg_toplevel *) { toplevelOf(data)->closed = true; },
    ignoreEvent,
    ignoreEvent,
};

const wl_callback_listener WaylandToplevel::frameListener = {
    [](void *data, wl_callback *callback, uint32_t) {
        wl_callback_destroy(callback);
        toplevelOf(data)->frameRequest = nullptr;
    },
};

WaylandToplevel::WaylandToplevel(wl_compositor *compositor, xdg_wm_base *wmBase, EglWindowContext &context,
                                 wl_output *fullScreenOn, int width, int height, bool fps)
    : context(context), fullScreenOn(fullScreenOn), width(width), height(height)
{
    surface = wl_compositor_create_surface(compositor);
    shellSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, this);
    toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel, "Orrery");
    xdg_toplevel_set_app_id(toplevel, "orrery");
    if (fullScreenOn)
        xdg_toplevel_set_fullscreen(toplevel, fullScreenOn);

    // The picture has no transparency, whatever the buffer's alpha says.
    wl_region *opaque = wl_compositor_create_region(compositor);
    wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_opaque_region(surface, opaque);
    wl_region_destroy(opaque);

    // No buffer yet: this commit asks for the first configure.
    wl_surface_commit(surface);
    if (fps)
        meter.reset(new FrameRateMeter(FrameRateMeter::Clock::now(), FrameRateMeter::processCpuTime()));
}

WaylandToplevel::~WaylandToplevel()
{
    scene.reset();
    if (frameRequest)
        wl_callback_destroy(frameRequest);
    context.destroySurface(eglSurface);
    if (window)
        wl_egl_window_destroy(window);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
}

// The EGL surface at the configured size, current, with a world of that size.
bool WaylandToplevel::prepare()
{
    if (!window) {
        window = wl_egl_window_create(surface, width, height);
        eglSurface = window ? context.createSurface(window) : EGL_NO_SURFACE;
    } else {
        wl_egl_window_resize(window, width, height, 0, 0);
    }
    if (eglSurface == EGL_NO_SURFACE || !context.makeCurrent(eglSurface)) {
        std::fprintf(stderr, "orrery: EGL cannot draw into a %dx%d Wayland surface\n", width, height);
        failed = true;
        return false;
    }
    SaverFrame::rebuild(scene, width, height);
    sizeChanged = false;
    return true;
}

void WaylandToplevel::frame(bool tick, bool dispatch)
{
    if (!configured || failed || (sizeChanged && !prepare()))
        return;
    if (tick) {
        if (owed) {
            SaverFrame::skip(*scene);
            if (owedDispatch)
                scene->dispatchTick();
        }
        owed = true;
        owedDispatch = dispatch;
    }
    if (!owed || frameRequest)
        return;
    context.makeCurrent(eglSurface);
    // Asked before the swap, whose commit carries it.
    frameRequest = wl_surface_frame(surface);
    wl_callback_add_listener(frameRequest, &frameListener, this);
    SaverFrame::draw(*scene, meter.get());
    context.swapBuffers(eglSurface);
    if (owedDispatch)
        scene->dispatchTick();
    owed = false;
}
