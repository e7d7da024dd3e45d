// One frame of the saver drawn through its X11 window path: the saver's own run loop, with the
// window it makes for itself or, with --host, in a host's window made here on the named visual
// (see host_window.h). The loop runs on virtual time, so N steps are paced exactly as in the
// snapshot, a buffer swap after every frame. The last frame is read from the back buffer before
// its swap.
//   x11_window_frame [--host VISUAL] STEPS WxH OUT.png [REFERENCE.png [EDGE]]
// STEPS is even: the loop steps once before every draw. Prints "visual 0xID depth D stencil S
// accum A" for the window drawn into and "drawn into its own window", "the host" or "a child of
// the host"; with a reference also "differing N, at the edge M": pixels whose RGB differs, those
// within EDGE pixels of the window's border (default 0) counted apart. Exits 1 unless N is 0, 2 on
// set-up failures.
#include "orbit_scene.h"

#include "host_window.h"
#include "png_file.h"
#include "png_writer.h"
#include "renderer_heap.h"
#include "snapshot.h"
#include "software_renderer_threads.h"
#include "x11_saver.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int glxValue(Display *display, XVisualInfo &visual, int name)
{
    int value = -1;
    glXGetConfig(display, &visual, name, &value);
    return value;
}

// What the frame was drawn into, as this program's own connection sees it.
std::string describeWindow(Display *display, Window window, Window host)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return "no window";
    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo *found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (!found)
        return "no visual";
    char line[160];
    std::snprintf(line, sizeof line, "visual 0x%lx depth %d stencil %d accum %d\n", found[0].visualid,
                  glxValue(display, found[0], GLX_DEPTH_SIZE), glxValue(display, found[0], GLX_STENCIL_SIZE),
                  glxValue(display, found[0], GLX_ACCUM_RED_SIZE));
    XFree(found);
    std::string text = line;
    Window rootReturn, parent;
    Window *children = nullptr;
    unsigned childCount = 0;
    XQueryTree(display, window, &rootReturn, &parent, &children, &childCount);
    if (children)
        XFree(children);
    if (host == None)
        return text + "drawn into its own window";
    return text + (window == host ? "drawn into the host" : parent == host ? "drawn into a child of the host"
                                                                            : "drawn into another window");
}

struct Differences {
    long inside = 0;
    long atEdge = 0;
};

Differences differingPixels(const PngFile &reference, const std::vector<std::uint8_t> &rgbaBottomUp, int width,
                            int height, int edge)
{
    Differences found;
    if (!reference.ok || reference.width != static_cast<unsigned>(width) || reference.height != static_cast<unsigned>(height)) {
        found.inside = -1;
        return found;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t *want = reference.pixel(static_cast<unsigned>(x), static_cast<unsigned>(height - 1 - y));
            const std::uint8_t *got = &rgbaBottomUp[(static_cast<size_t>(y) * width + x) * 4];
            if (want[0] == got[0] && want[1] == got[1] && want[2] == got[2])
                continue;
            bool nearBorder = x < edge || y < edge || x >= width - edge || y >= height - edge;
            ++(nearBorder ? found.atEdge : found.inside);
        }
    }
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    const char *hostVisualName = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--host") == 0) {
        hostVisualName = argv[2];
        argc -= 2;
        argv += 2;
    }
    int width = 0, height = 0;
    const int steps = argc > 1 ? std::atoi(argv[1]) : 0;
    if (argc < 4 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || steps <= 0 || steps % 2 != 0) {
        std::fprintf(stderr, "usage: x11_window_frame [--host VISUAL] STEPS WxH OUT.png [REFERENCE.png [EDGE]]\n");
        return 2;
    }
    // As the saver's main does before its run loop.
    limitSoftwareRendererThreads();
    keepFreedRendererHeap();
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }

    Options options;
    options.width = width;
    options.height = height;
    Window host = None;
    if (hostVisualName) {
        host = createHostWindow(display, hostVisualName, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (host == None) {
            std::fprintf(stderr, "no visual '%s' for a host window\n", hostVisualName);
            return 2;
        }
        options.mode = SaverMode::HostWindow;
        options.windowId = host;
    }

    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    const int frames = planSnapshot(steps).frames;
    int frame = 0;
    std::string drawnInto;
    X11SaverHooks hooks;
    hooks.virtualTime = true;
    hooks.afterDraw = [&](Scene &, unsigned long window) {
        if (++frame < frames)
            return true;
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        drawnInto = describeWindow(display, window, host);
        return false;
    };
    const int code = runX11Saver(options, hooks);
    if (host != None)
        XDestroyWindow(display, host);
    XCloseDisplay(display);
    if (code != 0 || frame != frames) {
        std::fprintf(stderr, "the saver ended with %d after %d of %d frames\n", code, frame, frames);
        return 2;
    }
    std::printf("%s\n", drawnInto.c_str());

    std::string error;
    if (!writePngFromGl(argv[3], width, height, pixels, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (argc < 5)
        return 0;
    const int edge = argc > 5 ? std::atoi(argv[5]) : 0;
    Differences differing = differingPixels(PngFile(argv[4]), pixels, width, height, edge);
    std::printf("differing %ld, at the edge %ld\n", differing.inside, differing.atEdge);
    return differing.inside == 0 ? 0 : 1;
}
