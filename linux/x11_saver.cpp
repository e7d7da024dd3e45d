/*
 * Runs the saver on an X11 display: it picks or creates the window to draw into, gives it a GLX
 * context and loops until input, a close request, the window's destruction, a signal or a hook
 * ends it. Window set-up leaves its result in shared members (target, watched, visual, width and
 * height), and the context and the scene are built from them. In the loop, event handling only
 * sets flags and sizes, which the loop acts on before it draws. X errors are recorded globally, so
 * code that wants to know of one syncs with the server first and then looks.
 */
#include "x11_saver.h"

// Qt's headers first: Xlib defines macros (CursorShape, Bool) that collide with them.
#include "orbit_scene.h"

#include "frame_clock.h"
#include "frame_rate_meter.h"
#include "glx_window_context.h"
#include "pointer_slack.h"
#include "resident_libraries.h"
#include "saver_frame.h"
#include "termination_signals.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Xlib's default handler ends the process; record the error instead and let the caller look.
int lastXError = 0;

// Keeps only the first error, since later ones are often just its consequences. Xlib ignores the
// value returned here.
int recordXError(Display *, XErrorEvent *event)
{
    if (lastXError == 0)
        lastXError = event->error_code;
    return 0;
}

// Predicate for XIfEvent, which hands its last argument through untouched; here that is the
// address of a Window, not the id itself. Xlib forbids calling its functions from such a
// predicate.
Bool isMapNotifyOf(Display *, XEvent *event, XPointer window)
{
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window *>(window);
}

// One run of the saver, from opening the display to closing it. Members start out as None, null or
// false, so that the destructor can tell how far set-up got and release just that much.
class X11Saver
{
public:
    // Both arguments are kept by reference and must outlive the saver.
    X11Saver(const Options &options, const X11SaverHooks &hooks) : options(options), hooks(hooks) {}
    ~X11Saver();

    int run();

private:
    bool openDisplay();
    bool prepareWindow();
    bool createOwnWindow(bool fullScreen);
    bool useRootWindow();
    bool useHostWindow();
    Window createWindow(Window parent, int w, int h, unsigned long eventMask, bool overrideRedirect);
    bool visualOf(Window window, XWindowAttributes &attributes, XVisualInfo &info);
    void recordPointerStart();
    void grabInput();
    void handleEvent(const XEvent &event);
    FrameClock::Clock::time_point now() const;
    void waitForWork(FrameClock::Clock::time_point due, int signalFd);

    const Options &options;
    const X11SaverHooks &hooks;
    // Starts at the real time and is moved on only by waitForWork, when the hooks ask for virtual
    // time.
    FrameClock::Clock::time_point virtualNow = FrameClock::Clock::now();
    Display *display = nullptr;
    int screen = 0;
    Window root = None;
    Window target = None;   // the window drawn into
    Window watched = None;  // the window whose size and life the saver follows
    // True only for a window made by createWindow; the root or a host's window must survive the
    // saver.
    bool ownsTarget = false;
    bool targetGone = false;
    Colormap colormap = None;
    Cursor blankCursor = None;
    bool grabbed = false;
    XVisualInfo visual = {};
    Atom wmProtocols = None;
    Atom wmDeleteWindow = None;

    // Set only for the saver's own top-level window. Drawing into the root or a host's window
    // leaves it false, so keys, buttons and motion end nothing there.
    bool endsOnInput = false;
    bool pointerStartKnown = false;
    int pointerStartX = 0;
    int pointerStartY = 0;

    int width = 0;
    int height = 0;
    bool resized = false;
    bool done = false;
};

// The GL context is a local of run() and is gone by now. The window goes before its colormap and
// cursor, and the connection, which the other calls need, closes last. A window already destroyed
// is not destroyed again, as its id is no longer valid.
X11Saver::~X11Saver()
{
    if (!display)
        return;
    if (grabbed) {
        XUngrabPointer(display, CurrentTime);
        XUngrabKeyboard(display, CurrentTime);
    }
    if (ownsTarget && !targetGone)
        XDestroyWindow(display, target);
    if (colormap != None)
        XFreeColormap(display, colormap);
    if (blankCursor != None)
        XFreeCursor(display, blankCursor);
    XCloseDisplay(display);
}

int X11Saver::run()
{
    // Its descriptor is also polled in waitForWork, so a signal ends the wait instead of being
    // noticed only at the next frame.
    TerminationSignals signals;
    if (!openDisplay() || !prepareWindow())
        return 1;

    // The context is current before the scene is built and released after it is gone.
    GlxWindowContext context(display, target, visual);
    // Xlib buffers requests and errors come back later; the round trip brings in those for the
    // window and the context before lastXError is read.
    XSync(display, False);
    if (!context.isValid() || lastXError != 0) {
        std::fprintf(stderr, "orrery: %s\n",
                     context.isValid() ? "the X server refused the OpenGL context" : context.errorText().c_str());
        return 1;
    }
    keepLoadedLibrariesResident();
    std::unique_ptr<Scene> scene(new OrbitScene(width, height));

    // Started from now(), not from the real clock, so that under virtual time the clock and its
    // polls share one time line. The frame rate meter below measures real time either way.
    FrameClock clock(now(), std::chrono::microseconds(options.delay));
    std::unique_ptr<FrameRateMeter> meter;
    if (options.fps)
        meter.reset(new FrameRateMeter(FrameRateMeter::Clock::now(), FrameRateMeter::processCpuTime()));
    while (!done && !signals.received()) {
        // Drains the queue before drawing, so that a burst of size changes during a drag costs one
        // rebuild, at the last size, rather than one for each event.
        while (!done && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handleEvent(event);
        }
        // The event that set done may be the window's destruction, after which there is nothing
        // left to draw into.
        if (done)
            break;
        if (resized) {
            SaverFrame::rebuild(scene, width, height);
            resized = false;
        }

        FrameClock::Due due = clock.poll(now());
        if (due.frame) {
            SaverFrame::draw(*scene, meter.get());
            // Called between drawing and swapping, while the new picture is still in the back
            // buffer. Returning false ends the loop, but this frame is still shown.
            if (hooks.afterDraw && !hooks.afterDraw(*scene, target))
                done = true;
            context.swapBuffers();
            glFlush();
        }
        if (due.dispatch)
            scene->dispatchTick();

        // Waiting is right only with Xlib's own queue empty: events it has already read from the
        // socket no longer make the descriptor readable, and poll would sleep on them.
        XFlush(display);
        if (XPending(display) == 0)
            waitForWork(clock.nextDue(), signals.readFd());
    }
    scene.reset();
    return 0;
}

bool X11Saver::openDisplay()
{
    const char *name = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset.
    if (!name || !*name) {
        std::fprintf(stderr, "orrery: no display: DISPLAY is not set (--snapshot FILE.png renders without one)\n");
        return false;
    }
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "orrery: cannot open display '%s'\n", name);
        return false;
    }
    // The handler holds for the whole process, not just for this display.
    XSetErrorHandler(recordXError);
    screen = DefaultScreen(display);
    root = RootWindow(display, screen);
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    return true;
}

bool X11Saver::prepareWindow()
{
    switch (options.mode) {
    case SaverMode::FullScreen:
        return createOwnWindow(true);
    case SaverMode::Root:
        return useRootWindow();
    case SaverMode::HostWindow:
        return useHostWindow();
    default:
        return createOwnWindow(false);
    }
}

bool X11Saver::createOwnWindow(bool fullScreen)
{
    if (!GlxWindowContext::chooseVisual(display, screen, visual)) {
        std::fprintf(stderr, "orrery: the display has no double-buffered RGBA OpenGL visual with 24 colour bits\n");
        return false;
    }
    // Taken before the window is mapped, so travel is measured from where the pointer was when the
    // saver started.
    recordPointerStart();
    endsOnInput = true;

    width = fullScreen ? DisplayWidth(display, screen) : options.width;
    height = fullScreen ? DisplayHeight(display, screen) : options.height;
    const unsigned long events = KeyPressMask | ButtonPressMask | PointerMotionMask | StructureNotifyMask;
    target = createWindow(root, width, height, events, fullScreen);
    watched = target;

    XStoreName(display, target, "Orrery");
    XClassHint classHint;
    classHint.res_name = const_cast<char *>("orrery");
    classHint.res_class = const_cast<char *>("Orrery");
    XSetClassHint(display, target, &classHint);
    // Asks the window manager to send a ClientMessage on close, which handleEvent turns into done,
    // instead of cutting the connection.
    XSetWMProtocols(display, target, &wmDeleteWindow, 1);

    XMapRaised(display, target);
    if (fullScreen) {
        XEvent mapped;
        // A grab fails on a window that is not viewable, so this blocks until the server reports
        // the mapping. Other events stay queued for the loop in run().
        XIfEvent(display, &mapped, isMapNotifyOf, reinterpret_cast<XPointer>(&target));
        grabInput();
    }
    return true;
}

Window X11Saver::createWindow(Window parent, int w, int h, unsigned long eventMask, bool overrideRedirect)
{
    // A window whose visual differs from its parent's needs a colormap made for that visual;
    // inheriting the parent's would be a BadMatch error.
    colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    XSetWindowAttributes attributes = {};
    attributes.colormap = colormap;
    attributes.background_pixel = 0;  // black in a TrueColor visual; the first frame follows at once
    attributes.border_pixel = 0;      // needed when the visual differs from the parent's
    attributes.event_mask = eventMask;
    unsigned long mask = CWColormap | CWBackPixel | CWBorderPixel | CWEventMask;
    if (overrideRedirect) {
        // A saver covers everything and keeps the pointer out of sight.
        char none = 0;
        // The one-pixel bitmap serves as both shape and mask; a mask bit of 0 paints nothing,
        // which makes the cursor invisible. The pixmap can be freed as soon as the cursor exists.
        Pixmap empty = XCreateBitmapFromData(display, root, &none, 1, 1);
        XColor black = {};
        blankCursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
        XFreePixmap(display, empty);
        attributes.override_redirect = True;
        attributes.cursor = blankCursor;
        mask |= CWOverrideRedirect | CWCursor;
    }
    ownsTarget = true;
    return XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                         visual.depth, InputOutput, visual.visual, mask, &attributes);
}

// The root window's visual is fixed, so it either suits OpenGL or this mode fails; there is no
// child window to fall back on, as there is for a host.
bool X11Saver::useRootWindow()
{
    XWindowAttributes attributes;
    if (!visualOf(root, attributes, visual) || !GlxWindowContext::visualSuits(display, visual)) {
        std::fprintf(stderr, "orrery: the root window's visual has no double-buffered RGBA OpenGL\n");
        return false;
    }
    target = watched = root;
    width = attributes.width;
    height = attributes.height;
    XSelectInput(display, root, StructureNotifyMask);  // only this: button presses belong to others
    return true;
}

bool X11Saver::useHostWindow()
{
    Window host = options.windowId;
    XWindowAttributes attributes;
    XVisualInfo hostVisual = {};
    if (!visualOf(host, attributes, hostVisual) || attributes.c_class == InputOnly) {
        std::fprintf(stderr, "orrery: no window 0x%lx to draw into on display '%s'\n", host, DisplayString(display));
        return false;
    }
    // The host may be on another screen than the default one, and the visual and colormap chosen
    // below must belong to its screen.
    screen = XScreenNumberOfScreen(attributes.screen);
    root = attributes.root;
    width = attributes.width;
    height = attributes.height;
    watched = host;
    // Reports the host's resizing and destruction, which handleEvent follows through watched.
    XSelectInput(display, host, StructureNotifyMask);  // the host keeps its input events

    // Hosts' visuals often carry a depth or stencil buffer, which a software renderer clears on
    // every frame though nothing uses it; and some cannot take the context at all. Either way a
    // child on the visual the saver picks for its own window covers the host and is drawn into.
    const bool hostSuits = GlxWindowContext::visualSuits(display, hostVisual);
    XVisualInfo own = {};
    const bool ownFound = GlxWindowContext::chooseVisual(display, screen, own);
    const bool ownIsLeaner = ownFound && GlxWindowContext::hasOnlyColourBuffers(display, own)
        && !GlxWindowContext::hasOnlyColourBuffers(display, hostVisual);
    // A host with a depth buffer gets a child if the saver's own visual has colour buffers only,
    // but is drawn into directly if that visual carries extra buffers too, or if none was found.
    // The failure below is therefore reached only when the host's visual does not suit either.
    if (hostSuits && !ownIsLeaner) {
        visual = hostVisual;
        target = host;
        return true;
    }
    if (!ownFound) {
        std::fprintf(stderr, "orrery: the display has no double-buffered RGBA OpenGL visual with 24 colour bits\n");
        return false;
    }
    visual = own;
    // Input is not selected on the child, so it reaches the host as before.
    target = createWindow(host, width, height, StructureNotifyMask, false);
    XMapWindow(display, target);
    return true;
}

// Returns false if the window does not exist. The first sync flushes out errors of earlier
// requests, so that one recorded after it belongs to this query; it is cleared again so that run()
// does not take it for a failure of the context.
bool X11Saver::visualOf(Window window, XWindowAttributes &attributes, XVisualInfo &info)
{
    XSync(display, False);
    lastXError = 0;
    Status ok = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    if (!ok || lastXError != 0) {
        lastXError = 0;
        return false;
    }
    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo *found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (!found)
        return false;
    info = found[0];
    XFree(found);
    return count > 0;
}

void X11Saver::recordPointerStart()
{
    Window rootReturn, childReturn;
    int winX, winY;
    unsigned int buttons;
    // False when the pointer is on another screen; the first motion event then supplies the start.
    pointerStartKnown = XQueryPointer(display, root, &rootReturn, &childReturn, &pointerStartX, &pointerStartY,
                                      &winX, &winY, &buttons);
}

void X11Saver::grabInput()
{
    // Another client may hold a grab for a moment; without ours keys still reach the window under
    // the pointer, which is ours.
    bool keyboard = false, pointer = false;
    // Tries for up to half a second: 25 attempts with 20 ms between them. Each device is asked for
    // separately, so one already granted is not requested again.
    for (int attempt = 0; attempt < 25 && !(keyboard && pointer); ++attempt) {
        if (!keyboard)
            keyboard = XGrabKeyboard(display, target, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!pointer)
            pointer = XGrabPointer(display, target, True, ButtonPressMask | PointerMotionMask, GrabModeAsync,
                                   GrabModeAsync, None, blankCursor, CurrentTime) == GrabSuccess;
        if (!(keyboard && pointer))
            usleep(20000);
    }
    // One grab is enough to need releasing; ungrabbing a device that is not held does nothing.
    grabbed = keyboard || pointer;
}

void X11Saver::handleEvent(const XEvent &event)
{
    switch (event.type) {
    case KeyPress:
    case ButtonPress:
        done = done || endsOnInput;
        break;
    case MotionNotify:
        if (!endsOnInput)
            break;
        // Without a known start this event becomes it, so its own distance is 0 and it cannot end
        // the saver.
        if (!pointerStartKnown) {
            pointerStartX = event.xmotion.x_root;
            pointerStartY = event.xmotion.y_root;
            pointerStartKnown = true;
        }
        // Manhattan distance in root coordinates: 3 pixels right and 4 up make 7, which must
        // exceed PointerSlack, not just reach it.
        if (std::abs(event.xmotion.x_root - pointerStartX) + std::abs(event.xmotion.y_root - pointerStartY) > PointerSlack)
            done = true;
        break;
    case ClientMessage:
        if (event.xclient.message_type == wmProtocols && static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow)
            done = true;
        break;
    case ConfigureNotify:
        // A child drawn into reports its own resizing too; only the watched window's size counts.
        if (event.xconfigure.window != watched)
            break;
        // A plain move also sends this event, and with the size unchanged the scene is kept.
        if (event.xconfigure.width != width || event.xconfigure.height != height) {
            width = event.xconfigure.width;
            height = event.xconfigure.height;
            if (target != watched)
                XResizeWindow(display, target, static_cast<unsigned>(width), static_cast<unsigned>(height));
            resized = true;
        }
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == watched || event.xdestroywindow.window == target) {
            targetGone = true;  // a child goes with its host
            done = true;
        }
        break;
    default:
        break;
    }
}

FrameClock::Clock::time_point X11Saver::now() const
{
    return hooks.virtualTime ? virtualNow : FrameClock::Clock::now();
}

void X11Saver::waitForWork(FrameClock::Clock::time_point due, int signalFd)
{
    // Virtual time jumps straight to the due moment, so nothing is left to wait for: with a frame
    // due 20 ms ahead, now() returns that very moment below. It never runs backwards.
    if (hooks.virtualTime && due > virtualNow)
        virtualNow = due;
    const int timeoutMs = SaverFrame::pollTimeout(due, now());
    pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { signalFd, POLLIN, 0 } };
    // The result is not needed: whether it was an event, a signal or the timeout, the loop checks
    // for each of them anew. A negative signalFd is left out by passing a count of 1.
    poll(fds, signalFd >= 0 ? 2 : 1, timeoutMs);
}

} // namespace

// Returns 0 once the loop has ended and 1 if the display, window or context could not be set up.
int runX11Saver(const Options &options, const X11SaverHooks &hooks)
{
    X11Saver saver(options, hooks);
    return saver.run();
}
