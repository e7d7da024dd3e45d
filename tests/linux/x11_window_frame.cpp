// One frame of the saver drawn through its X11 window path: the saver's own run loop, with the
// window it makes for itself or, with --host, in a host's window made here on the named visual
// (see host_window.h). The loop runs on virtual time, so N steps are paced exactly as in the
// snapshot. The last frame is read back from the window once the server has it, each pixel through
// the window's visual and colormap, and compared with the picture the saver drew.
//   x11_window_frame [--host VISUAL] [--cover] STEPS WxH OUT.png [REFERENCE.png [EDGE]]
// With --cover a window of this program's own covers most of the saver's window for a moment
// before the last frame, and goes: what it uncovers must be the picture again in that frame.
// STEPS is even: the loop steps once before every draw. Prints "visual 0xID class C depth D" of
// the window drawn into and "drawn into its own window" or "the host"; "window against picture:
// N differ, by at most L" for the window's pixels against the saver's picture; with a reference
// also "differing N, at the edge M": pixels of the window whose level differs from the reference,
// those within EDGE pixels of the window's border (default 0) counted apart. OUT.png is what the
// window shows. Exits 1 unless N is 0 against the reference (and the window shows the picture
// within the visual's precision), 2 on set-up failures.
#include "orbit_scene.h"

#include "host_window.h"
#include "window_levels.h"
#include "png_file.h"
#include "png_writer.h"
#include "snapshot.h"
#include "x11_saver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string describeWindow(Display *display, Window window, Window host, XVisualInfo &visual)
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
    visual = found[0];
    XFree(found);
    char line[160];
    std::snprintf(line, sizeof line, "visual 0x%lx class %d depth %d\n", visual.visualid, visual.c_class, visual.depth);
    return std::string(line) + (host == None ? "drawn into its own window" : window == host ? "drawn into the host"
                                                                                                : "drawn into another window");
}

// A window over most of the saver's, mapped and gone again: the server then asks the saver, by an
// Expose event, for what it uncovered.
void coverForAMoment(Display *display, Window window, int width, int height)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    XSetWindowAttributes over = {};
    over.override_redirect = True;
    over.background_pixel = WhitePixel(display, DefaultScreen(display));
    Window cover = XCreateWindow(display, attributes.root, x + width / 8, y + height / 8,
                                 static_cast<unsigned>(width * 3 / 4), static_cast<unsigned>(height * 3 / 4), 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &over);
    XMapRaised(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    XSync(display, False);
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
    bool cover = false;
    if (argc > 1 && std::strcmp(argv[1], "--cover") == 0) {
        cover = true;
        --argc;
        ++argv;
    }
    int width = 0, height = 0;
    const int steps = argc > 1 ? std::atoi(argv[1]) : 0;
    if (argc < 4 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || steps <= 0 || steps % 2 != 0) {
        std::fprintf(stderr, "usage: x11_window_frame [--host VISUAL] [--cover] STEPS WxH OUT.png [REFERENCE.png [EDGE]]\n");
        return 2;
    }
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
        // Magenta, so that a part the saver leaves undrawn shows (its red is read as a level).
        host = createHostWindow(display, hostVisualName, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0,
                                0xff00ff);
        if (host == None) {
            std::fprintf(stderr, "no visual '%s' for a host window\n", hostVisualName);
            return 2;
        }
        options.mode = SaverMode::HostWindow;
        options.windowId = host;
    }

    const int frames = planSnapshot(steps).frames;
    int frame = 0;
    std::string drawnInto;
    XVisualInfo visual = {};
    GreyImage shown, drawn;
    long notOpaque = 0;
    X11SaverHooks hooks;
    hooks.virtualTime = true;
    hooks.afterDraw = [&](Scene &, const GreyImage &picture, unsigned long window) {
        if (++frame < frames) {
            if (cover && frame == frames - 1)
                coverForAMoment(display, window, width, height);
            return true;
        }
        drawnInto = describeWindow(display, window, host, visual);
        shown = readWindow(display, window, width, height);
        notOpaque = notOpaquePixels(display, window, width, height);
        drawn = picture;
        return false;
    };
    const int code = runX11Saver(options, hooks);
    if (host != None)
        XDestroyWindow(display, host);
    XCloseDisplay(display);
    if (code != 0 || frame != frames || shown.pixels.empty()) {
        std::fprintf(stderr, "the saver ended with %d after %d of %d frames\n", code, frame, frames);
        return 2;
    }
    std::printf("%s\n", drawnInto.c_str());

    // A visual of fewer bits a channel shows a level only as near as its steps allow.
    int bits = 8;
    if (visual.c_class == TrueColor || visual.c_class == DirectColor) {
        bits = 0;
        for (unsigned long mask = visual.red_mask; mask; mask >>= 1)
            bits += mask & 1;
    }
    // A colormap the desktop has partly filled shows some levels as the nearest grey left.
    int tolerance = bits >= 8 ? 0 : 256 >> bits;
    if (visual.c_class != TrueColor && visual.c_class != DirectColor)
        tolerance = 32;
    long windowDiffers = 0;
    int worst = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        const int difference = std::abs(shown.pixels[i] - drawn.pixels[i]);
        windowDiffers += difference != 0;
        worst = std::max(worst, difference);
    }
    std::printf("window against picture: %ld differ, by at most %d\n", windowDiffers, worst);
    if (notOpaque != 0)
        std::printf("not opaque: %ld pixels\n", notOpaque);

    std::string error;
    if (!writePng(argv[3], shown, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const bool windowShowsPicture = worst <= tolerance && notOpaque == 0;
    if (argc < 5)
        return windowShowsPicture ? 0 : 1;
    const int edge = argc > 5 ? std::atoi(argv[5]) : 0;
    PngFile reference(argv[4]);
    if (!reference.ok || reference.width != static_cast<unsigned>(width) || reference.height != static_cast<unsigned>(height)) {
        std::fprintf(stderr, "cannot read %s as a %dx%d picture\n", argv[4], width, height);
        return 2;
    }
    long inside = 0, atEdge = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (reference.pixel(static_cast<unsigned>(x), static_cast<unsigned>(y))[0] == shown.at(x, y))
                continue;
            const bool nearBorder = x < edge || y < edge || x >= width - edge || y >= height - edge;
            ++(nearBorder ? atEdge : inside);
        }
    }
    std::printf("differing %ld, at the edge %ld\n", inside, atEdge);
    return inside == 0 && windowShowsPicture ? 0 : 1;
}
