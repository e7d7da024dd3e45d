// One frame of the saver drawn through its X11 window path: the saver's renderer settings, the
// visual it chooses for a window of its own, a GLX context on a mapped window, N steps paced as
// in the snapshot, a buffer swap after every frame. The last frame is read from the back buffer
// before its swap.
//   x11_window_frame STEPS WxH OUT.png [REFERENCE.png [EDGE]]
// Prints "visual 0xID depth D stencil S accum A" for the chosen visual; with a reference it also
// prints "differing N, at the edge M": pixels whose RGB differs, those within EDGE pixels of the
// window's border (default 0) counted apart. Exits 1 unless N is 0, 2 on set-up failures.
#include "orbit_scene.h"

#include "glx_window_context.h"
#include "png_file.h"
#include "png_writer.h"
#include "renderer_heap.h"
#include "resident_libraries.h"
#include "snapshot.h"
#include "software_renderer_threads.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int glxValue(Display *display, XVisualInfo &visual, int name)
{
    int value = -1;
    glXGetConfig(display, &visual, name, &value);
    return value;
}

Bool isMapNotify(Display *, XEvent *event, XPointer)
{
    return event->type == MapNotify;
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
    int width = 0, height = 0;
    if (argc < 4 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: x11_window_frame STEPS WxH OUT.png [REFERENCE.png]\n");
        return 2;
    }
    const int steps = std::atoi(argv[1]);
    limitSoftwareRendererThreads();
    keepFreedRendererHeap();
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    XVisualInfo visual = {};
    if (!GlxWindowContext::chooseVisual(display, screen, visual)) {
        std::fprintf(stderr, "no visual\n");
        return 2;
    }
    std::printf("visual 0x%lx depth %d stencil %d accum %d\n", visual.visualid,
                glxValue(display, visual, GLX_DEPTH_SIZE), glxValue(display, visual, GLX_STENCIL_SIZE),
                glxValue(display, visual, GLX_ACCUM_RED_SIZE));

    Window root = RootWindow(display, screen);
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask;
    Window window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                  visual.depth, InputOutput, visual.visual, CWColormap | CWBorderPixel | CWEventMask,
                                  &attributes);
    XMapWindow(display, window);
    XEvent mapped;
    XIfEvent(display, &mapped, isMapNotify, nullptr);

    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    {
        GlxWindowContext context(display, window, visual);
        if (!context.isValid()) {
            std::fprintf(stderr, "%s\n", context.errorText().c_str());
            return 2;
        }
        keepLoadedLibrariesResident();
        OrbitScene scene(width, height);
        const int frames = planSnapshot(steps).frames;
        int frame = 0;
        playSnapshotFrames(scene, steps, [&] {
            if (++frame == frames) {
                glFinish();
                glReadBuffer(GL_BACK);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            }
            context.swapBuffers();
            glFlush();
        });
    }
    XDestroyWindow(display, window);
    XFreeColormap(display, attributes.colormap);
    XCloseDisplay(display);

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
