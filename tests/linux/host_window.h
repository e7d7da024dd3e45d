#ifndef ORRERY_TESTS_HOST_WINDOW_H
#define ORRERY_TESTS_HOST_WINDOW_H

// A window made the way a saver's host makes one, for the saver to draw into: at (x, y) of the
// default screen (0, 0 unless given), mapped, override-redirect, black or of the given background
// pixel, on the visual named by
//   default  the screen's default visual (on Xvfb with Mesa: depth and stencil buffers)
//   deep     a double-buffered RGBA visual with depth, stencil and accumulation buffers (Mesa 25's
//            GLX has none with an accumulation buffer: then depth and stencil)
//   single   a TrueColor visual that GLX cannot double-buffer
//   argb     a TrueColor visual of depth 32, whose top byte a compositing desktop takes as alpha
//   0xID     that visual
// None when the screen has no such visual.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>

// GLX loads Mesa's driver to answer, and unloads it with the display, leaving blocks that only
// the driver's own data pointed to, which leak checkers then lay at the test's door: what is
// loaded stays until the process ends.
inline void keepLoadedLibrariesResident()
{
    dl_iterate_phdr(
        [](struct dl_phdr_info *info, size_t, void *) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

inline bool hostVisual(Display *display, const char *name, XVisualInfo &visual)
{
    const int screen = DefaultScreen(display);
    XVisualInfo wanted = {};
    wanted.screen = screen;
    long mask = VisualScreenMask | VisualIDMask;
    if (std::strcmp(name, "deep") == 0) {
        int attributes[] = { GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                             GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, 1, GLX_ACCUM_RED_SIZE, 1, None };
        XVisualInfo *chosen = glXChooseVisual(display, screen, attributes);
        if (!chosen) {
            attributes[12] = None;
            chosen = glXChooseVisual(display, screen, attributes);
        }
        keepLoadedLibrariesResident();
        if (!chosen)
            return false;
        visual = *chosen;
        XFree(chosen);
        return true;
    }
    if (std::strcmp(name, "default") == 0)
        wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
    else if (std::strcmp(name, "argb") == 0) {
        wanted.c_class = TrueColor;
        wanted.depth = 32;
        mask = VisualScreenMask | VisualClassMask | VisualDepthMask;
    } else if (std::strcmp(name, "single") == 0) {
        wanted.c_class = TrueColor;
        wanted.depth = 24;
        mask = VisualScreenMask | VisualClassMask | VisualDepthMask;
    } else
        wanted.visualid = std::strtoul(name, nullptr, 0);
    int count = 0;
    XVisualInfo *found = XGetVisualInfo(display, mask, &wanted, &count);
    const XVisualInfo *chosen = nullptr;
    for (int i = 0; i < count && !chosen; ++i) {
        int doubleBuffered = 1;
        glXGetConfig(display, &found[i], GLX_DOUBLEBUFFER, &doubleBuffered);
        if (std::strcmp(name, "single") != 0 || !doubleBuffered)
            chosen = &found[i];
    }
    if (chosen)
        visual = *chosen;
    if (found)
        XFree(found);
    keepLoadedLibrariesResident();
    return chosen != nullptr;
}

inline Window createHostWindow(Display *display, const char *visualName, unsigned width, unsigned height,
                               int x = 0, int y = 0, unsigned long background = 0)
{
    XVisualInfo visual = {};
    if (!hostVisual(display, visualName, visual))
        return None;
    Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    attributes.background_pixel = background;
    attributes.border_pixel = 0;
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, root, x, y, width, height, 0, visual.depth, InputOutput, visual.visual,
                                  CWColormap | CWBackPixel | CWBorderPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

#endif
