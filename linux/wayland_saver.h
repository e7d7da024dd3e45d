#ifndef ORRERY_LINUX_WAYLAND_SAVER_H
#define ORRERY_LINUX_WAYLAND_SAVER_H

#include "options.h"

struct wl_display;

// Runs the saver on a Wayland display, which it takes over and disconnects: in --fullscreen one
// full-screen toplevel on each output (outputs that come and go while it runs included), else one
// window. Returns the exit code: 0 when input, the compositor's close or SIGTERM/SIGINT ended it
// (for the caller then to raise that signal again, see termination_signals.h), 1 when the
// compositor lacks what the saver needs or goes away (one line on stderr saying which),
// WaylandSeat::LockedExitCode when it found itself behind a screen lock.
int runWaylandSaver(const Options &options, wl_display *display);

#endif
