// The saver in a host's window that changes size, as XScreenSaver's settings program resizes its
// preview pane: the saver's own run loop, on virtual time, in a host window made here on the named
// visual (see host_window.h), resized by this program's own connection to each size in turn.
//   x11_resize_check VISUAL WxH WxH...
// After each resize it waits, frame by frame, for the scene to take the host's size and for the
// window drawn into to match the host, and counts the display lists in the context. Prints one
// line per size: "WxH: scene WxH, drawn into WxH, display lists N". Exits 1 unless every size
// ends with one display list, the scene and the window drawn into at the host's size; 2 on set-up
// failures.
#include "scene.h"

#include "host_window.h"
#include "renderer_heap.h"
#include "software_renderer_threads.h"
#include "x11_saver.h"

#include <GL/gl.h>

#include <cstdio>
#include <vector>

namespace {

struct Size {
    int width;
    int height;
};

// Display lists are named from 1 up; a few hundred names cover any leak of one list per scene.
int displayListCount()
{
    int count = 0;
    for (GLuint name = 1; name <= 512; ++name)
        count += glIsList(name) == GL_TRUE;
    return count;
}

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
    limitSoftwareRendererThreads();
    keepFreedRendererHeap();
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
    hooks.afterDraw = [&](Scene &scene, unsigned long window) {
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
        const int lists = displayListCount();
        std::printf("%dx%d: scene %dx%d, drawn into %dx%d, display lists %d\n", want.width, want.height,
                    scene.width, scene.height, drawn.width, drawn.height, lists);
        failed = failed || lists != 1;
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
