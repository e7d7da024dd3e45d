#ifndef ORRERY_LINUX_X11_SAVER_H
#define ORRERY_LINUX_X11_SAVER_H

#include "options.h"

// Runs the saver on the X display named by DISPLAY in the window mode of the options: its own
// window, full screen, the root window or a host's window. Returns the exit code: 0 when input,
// the window manager's close or the host's SIGTERM/SIGINT ended it, 1 when there is no display,
// no such window or no suitable OpenGL visual (with one line on stderr saying which).
int runX11Saver(const Options &options);

#endif
