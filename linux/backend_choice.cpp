/*
 * Picks the windowing system and hands the options to its saver. Modes other than a window of the
 * saver's own go straight to X11; the rest try a Wayland connection first and fall back to X11
 * only when the choice was automatic. The open connection itself is passed on to the Wayland
 * saver.
 */
#include "backend_choice.h"

#include "wayland_saver.h"
#include "x11_saver.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A variable set to an empty string counts as unset.
bool isSet(const char *value)
{
    return value && *value;
}

void quiet(const char *, va_list) {}

void toStderr(const char *format, va_list arguments)
{
    std::vfprintf(stderr, format, arguments);
}

} // namespace

int runOnChosenBackend(const Options &options)
{
    const bool ownWindow = options.mode == SaverMode::Window || options.mode == SaverMode::FullScreen;
    const bool automatic = ownWindow && options.backend == Backend::Automatic;
    const char *waylandName = std::getenv("WAYLAND_DISPLAY");
    const bool x11Named = isSet(std::getenv("DISPLAY"));
    const char *noDisplay = "(--snapshot FILE.png renders without one)";
    if (automatic && !isSet(waylandName) && !x11Named) {
        std::fprintf(stderr, "orrery: no display: neither WAYLAND_DISPLAY nor DISPLAY is set %s\n", noDisplay);
        return 1;
    }
    if (!ownWindow || options.backend == Backend::X11 || (automatic && !isSet(waylandName)))
        return runX11Saver(options);

    // Unset, WAYLAND_DISPLAY means wayland-0 to the library, and so to --wayland. The library's
    // own complaint about a failed connection would be a second line beside ours.
    wl_log_set_handler_client(quiet);
    wl_display *display = wl_display_connect(nullptr);
    // From here on the library's messages reach stderr again, so errors during the Wayland saver's
    // run are not lost.
    wl_log_set_handler_client(toStderr);
    if (display)
        return runWaylandSaver(options, display);
    const std::string named = std::string("'") + (isSet(waylandName) ? waylandName : "wayland-0") + "'";
    // With --wayland a failed connection is final: X11 is not tried even when DISPLAY is set.
    if (!automatic) {
        std::fprintf(stderr, "orrery: cannot connect to the Wayland display %s\n", named.c_str());
        return 1;
    }
    if (!x11Named) {
        std::fprintf(stderr, "orrery: no display: cannot connect to WAYLAND_DISPLAY %s and DISPLAY is not set %s\n",
                     named.c_str(), noDisplay);
        return 1;
    }
    return runX11Saver(options);
}
