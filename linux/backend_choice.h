#ifndef ORRERY_LINUX_BACKEND_CHOICE_H
#define ORRERY_LINUX_BACKEND_CHOICE_H

#include "options.h"

// Runs the saver on the windowing system the options and the environment choose, as toolkits
// do: --window and --fullscreen on Wayland where WAYLAND_DISPLAY names a compositor that
// answers, else on X11; --wayland and --x11 force one. --root and host windows are X11's.
// Returns the saver's exit code; 1 with one line on stderr when no display can be reached.
int runOnChosenBackend(const Options &options);

#endif
