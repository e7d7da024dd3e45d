#ifndef ORRERY_LINUX_X11_SAVER_H
#define ORRERY_LINUX_X11_SAVER_H

#include "grey_image.h"
#include "options.h"

#include <functional>

class Scene;

// What a test can attach to the saver's run loop; the saver itself attaches nothing.
struct X11SaverHooks
{
    // The loop's time stands still while it works and jumps to the moment it waits for, so every
    // frame and dispatch falls on its period's grid, whatever the machine's load.
    bool virtualTime = false;
    // After each frame is drawn and sent to the X window drawn into, and the server has taken it;
    // returning false ends the run after that frame.
    std::function<bool(Scene &scene, const GreyImage &picture, unsigned long drawnInto)> afterDraw;
};

// Runs the saver on the X display named by DISPLAY in the window mode of the options: its own
// window, full screen, the root window or a host's window. Returns the exit code: 0 when input,
// the window manager's close or the host's SIGTERM/SIGINT ended it (for the caller then to raise
// that signal again, see termination_signals.h), 1 when there is no display or no such window (with
// one line on stderr saying which).
int runX11Saver(const Options &options, const X11SaverHooks &hooks = X11SaverHooks());

#endif
