#include "wayland_toplevel.h"

#include "fractional-scale-v1-client-protocol.h"
#include "frame_rate_meter.h"
#include "saver_frame.h"
#include "scene.h"
#include "scene_picture.h"
#include "viewporter-client-protocol.h"
#include "wayland_ignore.h"
#include "wayland_output.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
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
        if (width > 0 && height > 0 && (width != self->width || height != self->height || !self->sized)) {
            self->width = width;
            self->height = height;
            self->sized = true;
            self->update();
        }
    },
    [](void *data, xdg_toplevel *) { toplevelOf(data)->closed = true; },
    ignoreEvent,
    ignoreEvent,
};

// Which outputs a window is on, for its scale.
const wl_surface_listener WaylandToplevel::waylandSurfaceListener = {
    [](void *data, wl_surface *, wl_output *output) {
        WaylandToplevel *self = toplevelOf(data);
        WaylandOutput *entered = WaylandOutput::of(output);
        if (entered && std::find(self->entered.begin(), self->entered.end(), entered) == self->entered.end()) {
            self->entered.push_back(entered);
            self->update();
        }
    },
    [](void *data, wl_surface *, wl_output *output) {
        if (WaylandOutput *left = WaylandOutput::of(output))
            toplevelOf(data)->outputGone(*left);
    },
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    // Wayland 1.22's headers have slots for these version 6 events, which a surface of the
    // compositor bound at version 4 never gets.
    ignoreEvent,
    ignoreEvent,
#endif
};

const wp_fractional_scale_v1_listener WaylandToplevel::fractionalScaleListener = {
    [](void *data, wp_fractional_scale_v1 *, uint32_t scale) {
        WaylandToplevel *self = toplevelOf(data);
        self->preferred120 = static_cast<int>(scale);
        self->update();
    },
};

const wl_callback_listener WaylandToplevel::frameListener = {
    [](void *data, wl_callback *callback, uint32_t) {
        wl_callback_destroy(callback);
        toplevelOf(data)->frameRequest = nullptr;
    },
};

WaylandToplevel::WaylandToplevel(const WaylandGlobals &globals, WaylandOutput *fullScreenOn, int width, int height,
                                 int windowScale, bool fps)
    : fullScreenOn(fullScreenOn), viewporter(globals.viewporter), buffers(globals.shm), width(width), height(height),
      windowScale(windowScale)
{
    surface = wl_compositor_create_surface(globals.compositor);
    scalable = wl_surface_get_version(surface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION;
    damageInBuffer = wl_surface_get_version(surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    shellSurface = xdg_wm_base_get_xdg_surface(globals.wmBase, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, this);
    toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel, "Orrery");
    xdg_toplevel_set_app_id(toplevel, "orrery");
    if (fullScreenOn) {
        xdg_toplevel_set_fullscreen(toplevel, fullScreenOn->output());
    } else {
        wl_surface_add_listener(surface, &waylandSurfaceListener, this);
        // A full-screen surface takes its output's pixels whatever the scale says.
        if (globals.fractionalScale && viewporter) {
            fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(globals.fractionalScale, surface);
            wp_fractional_scale_v1_add_listener(fractionalScale, &fractionalScaleListener, this);
        }
    }

    // The picture has no transparency, whatever the buffer's alpha says.
    wl_region *opaque = wl_compositor_create_region(globals.compositor);
    wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_opaque_region(surface, opaque);
    wl_region_destroy(opaque);

    update();
    // No buffer yet: this commit asks for the first configure.
    wl_surface_commit(surface);
    if (fps)
        meter.reset(new FrameRateMeter(FrameRateMeter::Clock::now(), FrameRateMeter::processCpuTime()));
}

WaylandToplevel::~WaylandToplevel()
{
    picture.reset();
    scene.reset();
    if (frameRequest)
        wl_callback_destroy(frameRequest);
    if (fractionalScale)
        wp_fractional_scale_v1_destroy(fractionalScale);
    if (viewport)
        wp_viewport_destroy(viewport);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
}

void WaylandToplevel::outputChanged(WaylandOutput &changed)
{
    if (&changed == fullScreenOn || std::find(entered.begin(), entered.end(), &changed) != entered.end())
        update();
}

void WaylandToplevel::outputGone(WaylandOutput &gone)
{
    auto found = std::find(entered.begin(), entered.end(), &gone);
    if (found == entered.end())
        return;
    entered.erase(found);
    // Off every output, a window keeps the scale it has.
    if (!entered.empty())
        update();
}

// The highest scale of the outputs the window is on, so that none of them shows it blurred.
int WaylandToplevel::windowIntegerScale() const
{
    if (entered.empty())
        return windowScale;
    int scale = 1;
    for (const WaylandOutput *output : entered)
        scale = std::max(scale, output->scale());
    return scale;
}

// The geometry for what the compositor has said so far; a new buffer size takes a new world.
void WaylandToplevel::update()
{
    BufferGeometry wanted;
    if (fullScreenOn) {
        // sway sizes a full-screen surface only once it has a buffer; the output's logical size
        // makes that first buffer the one it keeps, so the surface is not resized under the
        // pointer, whose position the compositor would then give anew, as if it had moved.
        const bool known = sized || fullScreenOn->logicalWidth() > 0;
        if (!sized && known) {
            width = fullScreenOn->logicalWidth();
            height = fullScreenOn->logicalHeight();
        }
        wanted = fullScreenGeometry(known ? width : 0, known ? height : 0, fullScreenOn->pixelWidth(),
                                    fullScreenOn->pixelHeight(), scalable ? fullScreenOn->scale() : 1,
                                    viewporter != nullptr);
        if (wanted.width <= 0 || wanted.height <= 0)
            wanted = { width, height, 1, false };
    } else {
        if (!entered.empty())
            windowScale = windowIntegerScale();
        wanted = windowGeometry(width, height, scalable ? windowScale : 1, preferred120, viewporter != nullptr);
    }
    // Against the world's size, not the last geometry's: a new scale comes before the configure
    // with the surface's new size, and a world of the buffer's size goes on through both.
    sizeChanged = !picture || wanted.width != picture->image().width || wanted.height != picture->image().height;
    // The viewport's destination is the surface's size, which may change alone.
    presentationChanged = true;
    geometry = wanted;
}

// A world and its buffers at the buffer's size.
void WaylandToplevel::prepare()
{
    sizeChanged = false;
    if (buffers.resize(geometry.width, geometry.height))
        SaverFrame::rebuild(scene, picture, geometry.width, geometry.height);
}

// The buffer scale and viewport, double-buffered state that the next commit applies with the
// buffer they describe.
void WaylandToplevel::present()
{
    if (scalable)
        wl_surface_set_buffer_scale(surface, geometry.scale);
    if (geometry.viewport) {
        if (!viewport)
            viewport = wp_viewporter_get_viewport(viewporter, surface);
        wp_viewport_set_destination(viewport, width, height);
    } else if (viewport) {
        wp_viewport_set_destination(viewport, -1, -1);
    }
    presentationChanged = false;
}

void WaylandToplevel::frame(bool tick, bool dispatch)
{
    if (!configured)
        return;
    if (sizeChanged && buffers.usable())
        prepare();
    if (!buffers.usable())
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
    // While the compositor holds every buffer the frame waits, undrawn, for one it releases.
    if (!owed || frameRequest || !buffers.ready())
        return;
    SaverFrame::draw(*scene, *picture, meter.get());
    buffers.changed(picture->changed());
    if (owedDispatch)
        scene->dispatchTick();
    owed = false;
    if (presentationChanged) {
        // A compositor may not carry its copy of the surface over to another scale or viewport.
        buffers.damageAll();
        present();
    }
    // The surface's size in the compositor's coordinates, for damage there.
    const int surfaceWidth = geometry.viewport ? width : geometry.width / geometry.scale;
    const int surfaceHeight = geometry.viewport ? height : geometry.height / geometry.scale;
    if (!buffers.attach(surface, picture->image(), damageInBuffer, surfaceWidth, surfaceHeight))
        return;
    frameRequest = wl_surface_frame(surface);
    wl_callback_add_listener(frameRequest, &frameListener, this);
    wl_surface_commit(surface);
}
