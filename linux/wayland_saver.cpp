#include "wayland_saver.h"

#include "egl_window_context.h"
#include "frame_clock.h"
#include "resident_libraries.h"
#include "saver_frame.h"
#include "termination_signals.h"
#include "wayland_ignore.h"
#include "wayland_seat.h"
#include "wayland_toplevel.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class WaylandSaver
{
public:
    WaylandSaver(const Options &options, wl_display *display) : options(options), display(display) {}
    ~WaylandSaver();

    int run();

private:
    // An output and the size of its current mode, which the full-screen surface on it takes
    // until the compositor configures another (sway's first configure leaves it to the client).
    struct Output
    {
        WaylandSaver *saver;
        uint32_t name;
        wl_output *output;
        int width = 0;
        int height = 0;
        bool covered = false;
    };

    static const wl_registry_listener registryListener;
    static const xdg_wm_base_listener wmBaseListener;
    static const wl_output_listener outputListener;

    void globalAdded(uint32_t name, const char *interface, uint32_t version);
    void globalRemoved(uint32_t name);
    void cover(Output &output);
    bool ended() const;
    bool waitForWork(FrameClock::Clock::time_point due, int signalFd);
    int connectionLost();

    const Options &options;
    wl_display *display;
    wl_registry *registry = nullptr;
    wl_compositor *compositor = nullptr;
    xdg_wm_base *wmBase = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<WaylandSeat>> seats;
    std::unique_ptr<EglWindowContext> context;
    std::vector<std::unique_ptr<WaylandToplevel>> toplevels;
};

WaylandSaver *saverOf(void *data)
{
    return static_cast<WaylandSaver *>(data);
}

const wl_registry_listener WaylandSaver::registryListener = {
    [](void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version) {
        saverOf(data)->globalAdded(name, interface, version);
    },
    [](void *data, wl_registry *, uint32_t name) { saverOf(data)->globalRemoved(name); },
};

// A client that does not answer is marked as hung by the compositor.
const xdg_wm_base_listener WaylandSaver::wmBaseListener = {
    [](void *, xdg_wm_base *wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); },
};

const wl_output_listener WaylandSaver::outputListener = {
    ignoreEvent,
    [](void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t) {
        auto *output = static_cast<Output *>(data);
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            output->width = width;
            output->height = height;
        }
    },
    // Described in full: covered now, unless the saver has no context yet and covers it then.
    [](void *data, wl_output *) {
        auto *output = static_cast<Output *>(data);
        if (output->saver->context && !output->covered)
            output->saver->cover(*output);
    },
    ignoreEvent,
    ignoreEvent,
    ignoreEvent,
};

void releaseOutput(wl_output *output)
{
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}

WaylandSaver::~WaylandSaver()
{
    // Surfaces before the context, the context before the connection it draws through.
    toplevels.clear();
    context.reset();
    seats.clear();
    for (const auto &output : outputs)
        releaseOutput(output->output);
    if (wmBase)
        xdg_wm_base_destroy(wmBase);
    if (compositor)
        wl_compositor_destroy(compositor);
    if (registry)
        wl_registry_destroy(registry);
    wl_display_disconnect(display);
}

void WaylandSaver::globalAdded(uint32_t name, const char *interface, uint32_t version)
{
    auto bind = [&](const wl_interface *wanted, uint32_t highest) {
        return wl_registry_bind(registry, name, wanted, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !compositor) {
        // Version 4 lets EGL damage in buffer coordinates.
        compositor = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !wmBase) {
        wmBase = static_cast<xdg_wm_base *>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wmBase, &wmBaseListener, this);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        auto *seat = static_cast<wl_seat *>(bind(&wl_seat_interface, WaylandSeat::MaxVersion));
        seats.emplace_back(new WaylandSeat(seat, name));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && options.mode == SaverMode::FullScreen) {
        auto *output = static_cast<wl_output *>(bind(&wl_output_interface, WL_OUTPUT_RELEASE_SINCE_VERSION));
        outputs.emplace_back(new Output{ this, name, output });
        wl_output_add_listener(output, &outputListener, outputs.back().get());
    }
}

// An output's surface goes with it; the saver runs on over the others.
void WaylandSaver::globalRemoved(uint32_t name)
{
    auto seat = std::find_if(seats.begin(), seats.end(), [name](const auto &s) { return s->name() == name; });
    if (seat != seats.end())
        seats.erase(seat);
    auto output = std::find_if(outputs.begin(), outputs.end(), [name](const auto &o) { return o->name == name; });
    if (output == outputs.end())
        return;
    wl_output *gone = (*output)->output;
    toplevels.erase(std::remove_if(toplevels.begin(), toplevels.end(), [gone](const auto &t) { return t->output() == gone; }),
                    toplevels.end());
    releaseOutput(gone);
    outputs.erase(output);
}

void WaylandSaver::cover(Output &output)
{
    const bool sized = output.width > 0 && output.height > 0;
    toplevels.emplace_back(new WaylandToplevel(compositor, wmBase, *context, output.output,
                                               sized ? output.width : options.width,
                                               sized ? output.height : options.height, options.fps));
    output.covered = true;
}

bool WaylandSaver::ended() const
{
    for (const auto &seat : seats) {
        if (seat->endedSaver())
            return true;
    }
    for (const auto &toplevel : toplevels) {
        if (toplevel->closeRequested())
            return true;
    }
    return false;
}

int WaylandSaver::run()
{
    TerminationSignals signals;
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    if (wl_display_roundtrip(display) < 0)
        return connectionLost();
    if (!compositor || !wmBase) {
        std::fprintf(stderr, "orrery: the Wayland compositor offers no %s (xdg-shell), so the saver cannot show a surface\n",
                     compositor ? "xdg_wm_base" : "wl_compositor");
        return 1;
    }
    context.reset(new EglWindowContext(display));
    if (!context->isValid()) {
        std::fprintf(stderr, "orrery: %s\n", context->errorText().c_str());
        return 1;
    }
    keepLoadedLibrariesResident();
    if (options.mode == SaverMode::FullScreen) {
        // The outputs' modes, and done, which covers each.
        if (wl_display_roundtrip(display) < 0)
            return connectionLost();
        for (const auto &output : outputs) {
            if (!output->covered)
                cover(*output);
        }
    } else {
        toplevels.emplace_back(new WaylandToplevel(compositor, wmBase, *context, nullptr, options.width,
                                                   options.height, options.fps));
    }
    // The first configures, so that the first frame on every surface is the clock's first.
    if (wl_display_roundtrip(display) < 0)
        return connectionLost();

    FrameClock clock(FrameClock::Clock::now(), std::chrono::microseconds(options.delay));
    while (!ended() && !signals.received()) {
        // Every pass, not only on a tick: a frame callback that came lets a waiting frame be drawn.
        FrameClock::Due due = clock.poll(FrameClock::Clock::now());
        for (const auto &toplevel : toplevels) {
            toplevel->frame(due.frame, due.dispatch);
            if (!toplevel->usable())
                return 1;
        }
        if (!waitForWork(clock.nextDue(), signals.readFd()))
            return connectionLost();
    }
    return 0;
}

// Waits for the compositor's events, a signal or the next frame, whichever comes first, and
// dispatches what came; false once the connection is gone.
bool WaylandSaver::waitForWork(FrameClock::Clock::time_point due, int signalFd)
{
    // EGL reads from the same socket into its own queue; what it read for ours is dispatched first.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0)
            return false;
    }
    if (ended()) {
        wl_display_cancel_read(display);
        return true;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    // Without a surface there is nothing to draw until the compositor says something.
    const int timeout = toplevels.empty() ? -1 : SaverFrame::pollTimeout(due, FrameClock::Clock::now());
    pollfd fds[2] = { { wl_display_get_fd(display), POLLIN, 0 }, { signalFd, POLLIN, 0 } };
    if (poll(fds, signalFd >= 0 ? 2 : 1, timeout) > 0 && fds[0].revents != 0) {
        // A hang-up reads as the end of the stream, which is an error.
        if (wl_display_read_events(display) < 0)
            return false;
    } else {
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

int WaylandSaver::connectionLost()
{
    const int error = wl_display_get_error(display);
    std::fprintf(stderr, "orrery: lost the Wayland display (%s)\n",
                 error == EPROTO ? "protocol error" : std::strerror(error ? error : EPIPE));
    return 1;
}

} // namespace

int runWaylandSaver(const Options &options, wl_display *display)
{
    WaylandSaver saver(options, display);
    return saver.run();
}
