#include "wayland_output.h"

#include "wayland_ignore.h"

#include <wayland-client.h>

#include <utility>

namespace {

WaylandOutput *outputOf(void *data)
{
    return static_cast<WaylandOutput *>(data);
}

} // namespace

const wl_output_listener WaylandOutput::listener = {
    ignoreEvent,
    [](void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t) {
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            outputOf(data)->pendingWidth = width;
            outputOf(data)->pendingHeight = height;
        }
    },
    [](void *data, wl_output *) {
        WaylandOutput *self = outputOf(data);
        self->width = self->pendingWidth;
        self->height = self->pendingHeight;
        self->currentScale = self->pendingScale;
        self->isDescribed = true;
        self->done(*self);
    },
    [](void *data, wl_output *, int32_t factor) { outputOf(data)->pendingScale = factor > 0 ? factor : 1; },
    ignoreEvent,
    ignoreEvent,
};

WaylandOutput::WaylandOutput(wl_output *output, uint32_t name, std::function<void(WaylandOutput &)> done)
    : proxy(output), registryName(name), done(std::move(done))
{
    wl_output_add_listener(proxy, &listener, this);
}

WaylandOutput::~WaylandOutput()
{
    if (wl_output_get_version(proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(proxy);
    else
        wl_output_destroy(proxy);
}

WaylandOutput *WaylandOutput::of(wl_output *output)
{
    return output ? outputOf(wl_output_get_user_data(output)) : nullptr;
}
