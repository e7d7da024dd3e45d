#ifndef ORRERY_LINUX_OPTIONS_H
#define ORRERY_LINUX_OPTIONS_H

#include <string>
#include <vector>

// What the command line and the environment ask the saver to do.
enum class SaverMode {
    Window,      // a window of its own, 1024 x 640 unless --geometry
    FullScreen,  // an override-redirect window over the whole screen
    Root,        // the root window of the screen
    HostWindow,  // a window someone else made: XScreenSaver's, or --window-id
    Snapshot,    // no display: render offscreen and write a PNG
    Help,
};

// The windowing system of --window and --fullscreen; --root and host windows are X11's.
enum class Backend {
    Automatic,  // Wayland where WAYLAND_DISPLAY names a compositor that answers, else X11
    Wayland,
    X11,
};

struct Options
{
    SaverMode mode = SaverMode::Window;
    int width = 1024;   // window or snapshot size in pixels
    int height = 640;
    unsigned long windowId = 0;  // HostWindow only
    std::string snapshotPath;
    int steps = 4000;   // Snapshot only: simulation steps before the picture is taken
    int delay = 10000;  // frame period in microseconds; 0: each frame as soon as the last is done
    bool fps = false;   // frame-rate overlay in the bottom-left corner: the last of --fps, --no-fps
    Backend backend = Backend::Automatic;  // the last of --wayland, --x11
};

struct ParseResult
{
    Options options;
    std::string error;  // one line naming the bad argument; empty when the line was good
};

// Largest window or snapshot side we accept; beyond it buffers get absurd.
constexpr int MaxSide = 8192;
constexpr int MaxSteps = 10000000;
constexpr int MaxDelay = 10000000;  // 10 s a frame; beyond that the saver would look stopped

// args excludes the program name. xscreensaverWindow is the value of XSCREENSAVER_WINDOW
// (nullptr when unset): it selects HostWindow unless the command line names another mode.
ParseResult parseOptions(const std::vector<std::string> &args, const char *xscreensaverWindow);

std::string usageText();

#endif
