// The GL floor of bench/peers: what any OpenGL program pays on this display to show nothing.
// Every 10 ms it clears the colour buffer and swaps, on a double-buffered RGBA visual without
// depth or stencil buffer; the renderer's threads are its environment's (bench/peers gives it
// LP_NUM_THREADS=0). Runs until SIGTERM or SIGINT.
//   gl_floor --fullscreen | --geometry WxH
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

volatile std::sig_atomic_t stopped = 0;

// One handler serves both signals and only sets the flag, so the teardown runs in main, outside
// signal context.
void stop(int)
{
    stopped = 1;
}

} // namespace

int main(int argc, char **argv)
{
    bool fullScreen = argc == 2 && std::strcmp(argv[1], "--fullscreen") == 0;
    unsigned width = 0, height = 0;
    // Both numbers must convert: "640x480" gives 2 and passes, "640x" gives 1 and ends in the
    // usage message.
    if (!fullScreen && !(argc == 3 && std::strcmp(argv[1], "--geometry") == 0
                         && std::sscanf(argv[2], "%ux%u", &width, &height) == 2)) {
        std::fprintf(stderr, "usage: gl_floor --fullscreen | --geometry WxH\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "gl_floor: no display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    // GLX_RGBA and GLX_DOUBLEBUFFER stand alone, the other names take a value, and None ends the
    // list. The colour sizes are minimums.
    int wanted[] = { GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                     GLX_DEPTH_SIZE, 0, GLX_STENCIL_SIZE, 0, None };
    XVisualInfo *visual = glXChooseVisual(display, screen, wanted);
    if (!visual) {
        std::fprintf(stderr, "gl_floor: no double-buffered RGBA visual\n");
        return 1;
    }
    if (fullScreen) {
        width = static_cast<unsigned>(DisplayWidth(display, screen));
        height = static_cast<unsigned>(DisplayHeight(display, screen));
    }
    // The chosen visual may differ from the root's. Without a colormap and border pixel of its
    // own, the window would inherit the root's, and creation could fail with BadMatch.
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.border_pixel = 0;
    // In full screen the window manager is bypassed, so it neither decorates nor resizes the
    // window.
    attributes.override_redirect = fullScreen;
    Window window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput, visual->visual,
                                  CWColormap | CWBorderPixel | CWOverrideRedirect, &attributes);
    XStoreName(display, window, "gl_floor");
    XMapRaised(display, window);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    if (!context || !glXMakeCurrent(display, window, context)) {
        std::fprintf(stderr, "gl_floor: no GLX context\n");
        return 1;
    }
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);

    timespec due;
    clock_gettime(CLOCK_MONOTONIC, &due);
    while (!stopped) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glXSwapBuffers(display, window);
        glFlush();
        // The deadline advances from the previous deadline, not from now, so drawing time does not
        // lengthen the period. After a late frame the sleeps return at once until the schedule is
        // caught up.
        due.tv_nsec += 10000000;
        // Nanoseconds must stay below one second: 995000000 + 10000000 becomes 5000000 with one
        // second carried.
        if (due.tv_nsec >= 1000000000) {
            due.tv_nsec -= 1000000000;
            ++due.tv_sec;
        }
        // A signal cuts the sleep short, and the loop condition then sees the flag.
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    }
    // The context is released first, because a current context is not destroyed until it is no
    // longer current.
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFree(visual);
    XCloseDisplay(display);
    return 0;
}
