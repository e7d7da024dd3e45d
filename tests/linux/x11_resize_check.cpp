// The saver in a host's window that changes size, as XScreenSaver's settings program resizes its
// preview pane: the saver's own run loop, on virtual time, in a host window made here on the named
// visual (see host_window.h), resized by this program's own connection to each size in turn.
//   x11_resize_check VISUAL WxH WxH...
// After each resize it waits, frame by frame, for the scene to take the host's size, and then reads
// the window back: every pixel of it must be the saver's picture, drawn whole at the new size.
// Prints one line per size: "WxH: scene WxH, window differs from the picture in N pixels". Exits 1
// unless every size ends with the scene at the host's size and no pixel differing; 2 on set-up
// failures.
#include "scene.h"

#include "host_window.h"
#include "window_levels.h"
#include "x11_saver.h"

#include <cstdio>
#include <vector>

namespace {

struct Size {
    int width;
    int height;
};

Size windowSize(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return { -1, -1 };
    return { attributes.width, attributes.height };
}

// Frames allowed for the saver to see a resize before the check gives up.
constexpr int FramesToFollow = 5000;
// Frames drawn at each size before the next resize, so that the scene runs between them.
constexpr int FramesPerSize = 30;

} // namespace

int main(int argc, char **argv)
{
    std::vector<Size> sizes;
    for (int i = 2; i < argc; ++i) {
        Size size;
        if (std::sscanf(argv[i], "%dx%d", &size.width, &size.height) != 2 || size.width <= 0 || size.height <= 0) {
            sizes.clear();
            break;
        }
        sizes.push_back(size);
    }
    if (sizes.size() < 2) {
        std::fprintf(stderr, "usage: x11_resize_check VISUAL WxH WxH...\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    Window host = createHostWindow(display, argv[1], static_cast<unsigned>(sizes[0].width),
                                   static_cast<unsigned>(sizes[0].height));
    if (host == None) {
        std::fprintf(stderr, "no visual '%s' for a host window\n", argv[1]);
        return 2;
    }

    Options options;
    options.mode = SaverMode::HostWindow;
    options.windowId = host;
    size_t current = 0;  // index of the size the host has now
    int framesAtSize = 0;
    int framesWaiting = 0;
    bool failed = false;
    X11SaverHooks hooks;
    hooks.virtualTime = true;
    hooks.afterDraw = [&](Scene &scene, const GreyImage &picture, unsigned long window) {
        const Size want = sizes[current];
        const Size drawn = windowSize(display, window);
        const bool followed = scene.width == want.width && scene.height == want.height
            && drawn.width == want.width && drawn.height == want.height;
        if (!followed) {
            if (++framesWaiting <= FramesToFollow)
                return true;
            std::printf("%dx%d: not followed after %d frames: scene %dx%d, drawn into %dx%d\n", want.width,
                        want.height, FramesToFollow, scene.width, scene.height, drawn.width, drawn.height);
            failed = true;
            return false;
        }
        framesWaiting = 0;
        if (++framesAtSize < FramesPerSize)
            return true;
        const GreyImage shown = readWindow(display, window, want.width, want.height);
        long differing = shown.pixels.empty() ? -1 : 0;
        for (size_t i = 0; i < shown.pixels.size(); ++i)
            differing += shown.pixels[i] != picture.pixels[i];
        std::printf("%dx%d: scene %dx%d, window differs from the picture in %ld pixels\n", want.width, want.height,
                    scene.width, scene.height, differing);
        failed = failed || differing != 0;
        if (++current == sizes.size())
            return false;
        framesAtSize = 0;
        XResizeWindow(display, host, static_cast<unsigned>(sizes[current].width),
                      static_cast<unsigned>(sizes[current].height));
        XSync(display, False);
        return true;
    };
    const int code = runX11Saver(options, hooks);
    XDestroyWindow(display, host);
    XCloseDisplay(display);
    if (code != 0) {
        std::fprintf(stderr, "the saver ended with %d\n", code);
        return 2;
    }
    if (current < sizes.size() && !failed) {
        std::fprintf(stderr, "the saver ended before the last size\n");
        return 2;
    }
    return failed ? 1 : 0;
}
