#include "wayland_saver.h"

#include "fractional-scale-v1-client-protocol.h"
#include "frame_clock.h"
#include "saver_frame.h"
#include "termination_signals.h"
#include "viewporter-client-protocol.h"
#include "wayland_globals.h"
#include "wayland_output.h"
#include "wayland_seat.h"
#include "wayland_toplevel.h"
#include "xdg-output-unstable-v1-client-protocol.h"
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
    static const wl_registry_listener registryListener;
    static const xdg_wm_base_listener wmBaseListener;

    void globalAdded(uint32_t name, const char *interface, uint32_t version);
    void globalRemoved(uint32_t name);
    void outputDescribed(WaylandOutput &output);
    bool covers(const WaylandOutput &output) const;
    void cover(WaylandOutput &output);
    int highestScale() const;
    bool ended() const;
    bool waitForWork(FrameClock::Clock::time_point due, int signalFd);
    int connectionLost();

    const Options &options;
    wl_display *display;
    wl_registry *registry = nullptr;
    WaylandGlobals globals;
    zxdg_output_manager_v1 *outputManager = nullptr;
    std::vector<std::unique_ptr<WaylandOutput>> outputs;
    std::vector<std::unique_ptr<WaylandSeat>> seats;
    std::vector<std::unique_ptr<WaylandToplevel>> toplevels;
    bool started = false;  // has the globals it needs, so an output described is covered at once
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

WaylandSaver::~WaylandSaver()
{
    // Surfaces, and their buffers, before the globals they were made with.
    toplevels.clear();
    seats.clear();
    outputs.clear();
    if (outputManager)
        zxdg_output_manager_v1_destroy(outputManager);
    if (globals.fractionalScale)
        wp_fractional_scale_manager_v1_destroy(globals.fractionalScale);
    if (globals.viewporter)
        wp_viewporter_destroy(globals.viewporter);
    if (globals.wmBase)
        xdg_wm_base_destroy(globals.wmBase);
    if (globals.shm)
        wl_shm_destroy(globals.shm);
    if (globals.compositor)
        wl_compositor_destroy(globals.compositor);
    if (registry)
        wl_registry_destroy(registry);
    wl_display_disconnect(display);
}

void WaylandSaver::globalAdded(uint32_t name, const char *interface, uint32_t version)
{
    auto bind = [&](const wl_interface *wanted, uint32_t highest) {
        return wl_registry_bind(registry, name, wanted, std::min(version, highest));
    };
    auto is = [interface](const wl_interface &wanted) { return std::strcmp(interface, wanted.name) == 0; };
    if (is(wl_compositor_interface) && !globals.compositor) {
        // Version 4 takes damage in buffer pixels.
        globals.compositor = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 4));
    } else if (is(wl_shm_interface) && !globals.shm) {
        globals.shm = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
    } else if (is(xdg_wm_base_interface) && !globals.wmBase) {
        globals.wmBase = static_cast<xdg_wm_base *>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(globals.wmBase, &wmBaseListener, this);
    } else if (is(wp_viewporter_interface) && !globals.viewporter) {
        globals.viewporter = static_cast<wp_viewporter *>(bind(&wp_viewporter_interface, 1));
    } else if (is(wp_fractional_scale_manager_v1_interface) && !globals.fractionalScale) {
        globals.fractionalScale = static_cast<wp_fractional_scale_manager_v1 *>(
            bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (is(zxdg_output_manager_v1_interface) && !outputManager) {
        // An output's logical size sizes a full-screen surface before the compositor does.
        outputManager = static_cast<zxdg_output_manager_v1 *>(bind(&zxdg_output_manager_v1_interface, 3));
        for (const auto &output : outputs)
            output->describeLogically(outputManager);
    } else if (is(wl_seat_interface)) {
        auto *seat = static_cast<wl_seat *>(bind(&wl_seat_interface, WaylandSeat::MaxVersion));
        seats.emplace_back(new WaylandSeat(seat, name, display, options.mode == SaverMode::FullScreen));
    } else if (is(wl_output_interface) && version >= 2) {
        // Version 2 brings the scale; a window needs the outputs for it as well.
        auto *output = static_cast<wl_output *>(bind(&wl_output_interface, WL_OUTPUT_RELEASE_SINCE_VERSION));
        outputs.emplace_back(new WaylandOutput(output, name, [this](WaylandOutput &o) { outputDescribed(o); }));
        if (outputManager)
            outputs.back()->describeLogically(outputManager);
    }
}

// An output's surface goes with it; the saver runs on over the others.
void WaylandSaver::globalRemoved(uint32_t name)
{
    auto seat = std::find_if(seats.begin(), seats.end(), [name](const auto &s) { return s->name() == name; });
    if (seat != seats.end())
        seats.erase(seat);
    auto output = std::find_if(outputs.begin(), outputs.end(), [name](const auto &o) { return o->name() == name; });
    if (output == outputs.end())
        return;
    WaylandOutput *gone = output->get();
    auto onIt = [gone](const auto &t) { return t->output() == gone; };
    for (const auto &toplevel : toplevels) {
        if (onIt(toplevel)) {
            for (const auto &s : seats)
                s->surfaceGone(toplevel->waylandSurface());
        } else {
            toplevel->outputGone(*gone);
        }
    }
    toplevels.erase(std::remove_if(toplevels.begin(), toplevels.end(), onIt), toplevels.end());
    outputs.erase(output);
}

// Described in full, for the first time or anew: covered now, unless the saver is still starting
// and covers it then.
void WaylandSaver::outputDescribed(WaylandOutput &output)
{
    if (options.mode == SaverMode::FullScreen && started && !covers(output))
        cover(output);
    for (const auto &toplevel : toplevels)
        toplevel->outputChanged(output);
}

bool WaylandSaver::covers(const WaylandOutput &output) const
{
    return std::any_of(toplevels.begin(), toplevels.end(), [&output](const auto &t) { return t->output() == &output; });
}

void WaylandSaver::cover(WaylandOutput &output)
{
    toplevels.emplace_back(new WaylandToplevel(globals, &output, options.width, options.height, 1, options.fps));
}

// Until a window enters an output, it is drawn for the sharpest of them.
int WaylandSaver::highestScale() const
{
    int scale = 1;
    for (const auto &output : outputs)
        scale = std::max(scale, output->scale());
    return scale;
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
    if (!globals.compositor || !globals.wmBase || !globals.shm) {
        std::fprintf(stderr, "orrery: the Wayland compositor offers no %s, so the saver cannot show a surface\n",
                     !globals.compositor ? "wl_compositor" : !globals.wmBase ? "xdg_wm_base (xdg-shell)" : "wl_shm");
        return 1;
    }
    // The outputs' modes and scales, and done, which covers each in --fullscreen.
    started = true;
    if (wl_display_roundtrip(display) < 0)
        return connectionLost();
    if (options.mode == SaverMode::FullScreen) {
        for (const auto &output : outputs) {
            if (!covers(*output))
                cover(*output);
        }
    } else {
        toplevels.emplace_back(new WaylandToplevel(globals, nullptr, options.width, options.height,
                                                   highestScale(), options.fps));
    }
    // The first configures, so that the first frame on every surface is the clock's first.
    if (wl_display_roundtrip(display) < 0)
        return connectionLost();
    for (const auto &seat : seats)
        seat->surfacesShown();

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
    const bool locked = std::any_of(seats.begin(), seats.end(), [](const auto &s) { return s->foundLocked(); });
    return locked && !signals.received() ? WaylandSeat::LockedExitCode : 0;
}

// Waits for the compositor's events, a signal or the next frame, whichever comes first, and
// dispatches what came; false once the connection is gone.
bool WaylandSaver::waitForWork(FrameClock::Clock::time_point due, int signalFd)
{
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
