/*
 * Gathers what the compositor sends about one output and publishes it as a whole. Mode, scale and
 * logical size events write only the pending fields; a done event copies them to the fields the
 * getters read, then the owner's callback runs. Both listeners carry the object's address, so it
 * must not move while its proxies live.
 */
#include "wayland_output.h"

#include "wayland_ignore.h"
#include "xdg-output-unstable-v1-client-protocol.h"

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
        self->applyPending();
        self->isDescribed = true;
        self->done(*self);
    },
    [](void *data, wl_output *, int32_t factor) { outputOf(data)->pendingScale = factor > 0 ? factor : 1; },
    ignoreEvent,
    ignoreEvent,
};

// From version 3 on, wl_output's done ends xdg-output's events too; before it, their own done.
const zxdg_output_v1_listener WaylandOutput::logicalListener = {
    ignoreEvent,
    [](void *data, zxdg_output_v1 *, int32_t width, int32_t height) {
        outputOf(data)->pendingLogicalSize = { width, height };
    },
    [](void *data, zxdg_output_v1 *) {
        WaylandOutput *self = outputOf(data);
        self->applyPending();
        // This done can come before wl_output's first, when mode and scale may still be missing:
        // the values are applied, but the owner is not called yet.
        if (self->isDescribed)
            self->done(*self);
    },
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
    if (logical)
        zxdg_output_v1_destroy(logical);
    // Release tells the compositor, but that request exists only from version 3; destroy just
    // frees the client's proxy.
    if (wl_output_get_version(proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(proxy);
    else
        wl_output_destroy(proxy);
}

void WaylandOutput::describeLogically(zxdg_output_manager_v1 *manager)
{
    if (logical)
        return;
    logical = zxdg_output_manager_v1_get_xdg_output(manager, proxy);
    zxdg_output_v1_add_listener(logical, &logicalListener, this);
}

void WaylandOutput::applyPending()
{
    // The pending values stay, so a done that follows a scale event alone leaves the size
    // unchanged.
    width = pendingWidth;
    height = pendingHeight;
    currentScale = pendingScale;
    logicalSize = pendingLogicalSize;
}

WaylandOutput *WaylandOutput::of(wl_output *output)
{
    // The user data is the pointer the constructor passed with its listener, so the output must be
    // one wrapped here, or null.
    return output ? outputOf(wl_output_get_user_data(output)) : nullptr;
}
