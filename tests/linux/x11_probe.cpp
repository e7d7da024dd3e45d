// Small X11 tool for the end-to-end test:
//   x11_probe delete WINDOW        sends WM_DELETE_WINDOW, as a window manager's close does
//   x11_probe pixels X Y W H       prints "WHITE BLACK OTHER" pixel counts of that root area
//   x11_probe window WINDOW        prints "X Y W H" of a window, in root coordinates
//   x11_probe single-buffered-host makes a 600 x 400 window at (100, 100) whose visual is
//                                  TrueColor but not double-buffered for GLX, prints its id and
//                                  keeps it until killed
//   x11_probe host VISUAL WxH      makes a host window of that size at (0, 0) on the visual named
//                                  as in host_window.h, prints its id and keeps it until killed
#include "host_window.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

int sendDelete(Display *display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

int countPixels(Display *display, int x, int y, unsigned w, unsigned h)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, w, h, AllPlanes, ZPixmap);
    if (!image)
        return 1;
    long white = 0, black = 0, other = 0;
    for (unsigned row = 0; row < h; ++row) {
        for (unsigned column = 0; column < w; ++column) {
            unsigned long pixel = XGetPixel(image, static_cast<int>(column), static_cast<int>(row)) & 0xffffff;
            if (pixel == 0xffffff)
                ++white;
            else if (pixel == 0)
                ++black;
            else
                ++other;
        }
    }
    XDestroyImage(image);
    std::printf("%ld %ld %ld\n", white, black, other);
    return 0;
}

int windowGeometry(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
    return 0;
}

// Prints the window's id and keeps it, as a host keeps its window, until killed.
int keepHostWindow(Window window)
{
    if (window == None)
        return 1;
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    for (;;)
        pause();
}

// Blue, so that a part the saver leaves undrawn shows in the picture checks.
int singleBufferedHost(Display *display)
{
    return keepHostWindow(createHostWindow(display, "single", 600, 400, 100, 100, 0x0000ff));
}

int host(Display *display, const char *visualName, const char *size)
{
    unsigned width = 0, height = 0;
    if (std::sscanf(size, "%ux%u", &width, &height) != 2)
        return 2;
    return keepHostWindow(createHostWindow(display, visualName, width, height));
}

} // namespace

int main(int argc, char **argv)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display || argc < 2)
        return 2;
    XSetErrorHandler(ignoreErrors);
    int result = 2;
    if (std::strcmp(argv[1], "single-buffered-host") == 0)
        result = singleBufferedHost(display);
    else if (std::strcmp(argv[1], "host") == 0 && argc == 4)
        result = host(display, argv[2], argv[3]);
    else if (argc < 3)
        result = 2;
    else if (std::strcmp(argv[1], "delete") == 0)
        result = sendDelete(display, std::strtoul(argv[2], nullptr, 0));
    else if (std::strcmp(argv[1], "window") == 0)
        result = windowGeometry(display, std::strtoul(argv[2], nullptr, 0));
    else if (std::strcmp(argv[1], "pixels") == 0 && argc == 6)
        result = countPixels(display, std::atoi(argv[2]), std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 0),
                             std::strtoul(argv[5], nullptr, 0));
    XCloseDisplay(display);
    return result;
}
