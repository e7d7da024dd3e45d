/*
 * Shows the orbit scene in an X window until input, a close request, the window's end, a
 * termination signal or a hook stops it. Set-up opens the display, then creates or adopts the
 * target window and notes its size, visual and colormap, from which the picture and image are
 * built. The loop drains X events, which only set flags and collect exposed rectangles, then acts
 * on them: it rebuilds after a resize, draws and sends what is due, and sleeps until the next
 * deadline, X traffic or a signal. X errors arrive asynchronously, so set-up syncs before it looks
 * for one.
 */
#include "x11_saver.h"

// Qt's headers first: Xlib defines macros (CursorShape, Bool) that collide with them.
#include "orbit_scene.h"

#include "frame_clock.h"
#include "frame_rate_meter.h"
#include "pointer_slack.h"
#include "saver_frame.h"
#include "scene_picture.h"
#include "termination_signals.h"
#include "x11_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Xlib's default handler ends the process; record the error instead and let the caller look.
int lastXError = 0;

// Installed for the whole process by openDisplay. It runs while Xlib reads replies, so it just
// leaves a code for visualOf and run to find after an XSync.
int recordXError(Display *, XErrorEvent *event)
{
    // The first error is kept, since later ones are often just its consequences.
    if (lastXError == 0)
        lastXError = event->error_code;
    return 0;
}

// Predicate for XIfEvent, which takes out the matching event and leaves the others queued in order
// for the main loop.
Bool isMapNotifyOf(Display *, XEvent *event, XPointer window)
{
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window *>(window);
}

// One run of the saver on one display connection. It owns the connection, the image and the blank
// cursor, but the target window only when it created it; the root or a host's window is left
// standing.
class X11Saver
{
public:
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
    void rebuild();
    void present(const std::vector<PixelRect> &rectangles, bool banded = false);
    FrameClock::Clock::time_point now() const;
    void waitForWork(FrameClock::Clock::time_point due, int signalFd);

    // Held by reference, so both must outlive the saver; runX11Saver keeps them for the whole run.
    const Options &options;
    const X11SaverHooks &hooks;
    // Starts at the real time, and from then on moves only in waitForWork, when the hooks ask for
    // virtual time.
    FrameClock::Clock::time_point virtualNow = FrameClock::Clock::now();
    Display *display = nullptr;
    int screen = 0;
    Window root = None;
    Window target = None;  // the window drawn into, whose size and life the saver follows
    bool ownsTarget = false;
    bool targetGone = false;
    Colormap colormap = None;  // the target's, not ours to free
    Cursor blankCursor = None;
    bool grabbed = false;
    XVisualInfo visual = {};
    std::unique_ptr<Scene> scene;
    std::unique_ptr<ScenePicture> picture;
    std::unique_ptr<X11Image> image;
    std::vector<PixelRect> exposed;  // parts of the target to send again
    // A member so that its memory is reused from frame to frame.
    std::vector<PixelRect> changedRuns;
    Atom wmProtocols = None;
    Atom wmDeleteWindow = None;

    // Set only for a window of our own; in the root or a host's window, input does not end the
    // run.
    bool endsOnInput = false;
    bool pointerStartKnown = false;
    int pointerStartX = 0;
    int pointerStartY = 0;

    int width = 0;
    int height = 0;
    bool resized = false;
    bool done = false;
};

// Also cleans up after a failed set-up, so each resource is checked before it is released.
X11Saver::~X11Saver()
{
    if (!display)
        return;
    if (grabbed) {
        XUngrabPointer(display, CurrentTime);
        XUngrabKeyboard(display, CurrentTime);
    }
    // The image works through the connection, and members are destroyed only after this body has
    // run, so it has to go before XCloseDisplay.
    image.reset();
    // When the target was already destroyed, its id no longer names our window.
    if (ownsTarget && !targetGone)
        XDestroyWindow(display, target);
    if (blankCursor != None)
        XFreeCursor(display, blankCursor);
    XCloseDisplay(display);
}

// Returns 1 when set-up fails and 0 once the loop has ended for whatever reason.
int X11Saver::run()
{
    TerminationSignals signals;
    if (!openDisplay() || !prepareWindow())
        return 1;

    rebuild();
    // Makes the server handle the window and image requests now, so that a refusal is in
    // lastXError when the next line looks at it.
    XSync(display, False);
    if (!image->isValid() || lastXError != 0) {
        std::fprintf(stderr, "orrery: %s\n", image->isValid() ? "the X server refused the window's image" : "no memory for the window's image");
        return 1;
    }

    FrameClock clock(now(), std::chrono::microseconds(options.delay));
    std::unique_ptr<FrameRateMeter> meter;
    if (options.fps)
        meter.reset(new FrameRateMeter(FrameRateMeter::Clock::now(), FrameRateMeter::processCpuTime()));
    while (!done && !signals.received()) {
        // All waiting events are taken before any drawing, so a burst of resizes costs one
        // rebuild, at the last size reported.
        while (!done && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handleEvent(event);
        }
        if (done)
            break;
        if (resized) {
            rebuild();
            resized = false;
        }

        FrameClock::Due due = clock.poll(now());
        if (due.frame) {
            SaverFrame::draw(*scene, *picture, meter.get());
            // Only the changed tiles: the server's copy costs by the pixel.
            changedRuns.clear();
            picture->changed().forEachRun([this](const PixelRect &run) { changedRuns.push_back(run); });
            // The picture's runs come in bands, but exposed parts are appended in whatever order
            // they arrived, so the promise of banding holds only without them. This must be read
            // before the list is cleared.
            const bool banded = exposed.empty();
            changedRuns.insert(changedRuns.end(), exposed.begin(), exposed.end());
            exposed.clear();
            present(changedRuns, banded);
            if (hooks.afterDraw && !hooks.afterDraw(*scene, picture->image(), target))
                done = true;
        } else if (!exposed.empty()) {
            // An uncovered part heals at once, from the picture as it stands.
            present(exposed);
            exposed.clear();
        }
        if (due.dispatch)
            scene->dispatchTick();

        // The XSync in present can move events from the socket into Xlib's queue, where poll would
        // not see them. XPending looks there, and also flushes our requests before the sleep.
        if (XPending(display) == 0)
            waitForWork(clock.nextDue(), signals.readFd());
    }
    return 0;
}

// A world, its picture and the window's image at the window's size; the first frame draws it all.
void X11Saver::rebuild()
{
    SaverFrame::rebuild(scene, picture, width, height);
    image.reset(new X11Image(display, target, visual, colormap, width, height));
    exposed.clear();
}

// One round trip a frame: the server has read the shared image before the next frame changes it.
void X11Saver::present(const std::vector<PixelRect> &rectangles, bool banded)
{
    image->put(picture->image(), rectangles, banded);
    // False keeps queued events; True would throw away key presses and exposures.
    XSync(display, False);
}

bool X11Saver::openDisplay()
{
    // XOpenDisplay(nullptr) reads the same variable; it is looked up here to tell an unset or
    // empty name from a server that cannot be reached, and to name it in the message.
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr, "orrery: no display: DISPLAY is not set (--snapshot FILE.png renders without one)\n");
        return false;
    }
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "orrery: cannot open display '%s'\n", name);
        return false;
    }
    // visualOf relies on this handler to survive a host window id that does not exist.
    XSetErrorHandler(recordXError);
    screen = DefaultScreen(display);
    root = RootWindow(display, screen);
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    return true;
}

// On success the target, its size, visual and colormap are all set, as rebuild needs.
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

// The window copies the root's depth and visual, so what is read from the root here also describes
// the new window.
bool X11Saver::createOwnWindow(bool fullScreen)
{
    // The screen's own visual and colormap: any visual takes the picture.
    XWindowAttributes rootAttributes;
    if (!visualOf(root, rootAttributes, visual)) {
        std::fprintf(stderr, "orrery: cannot read the root window of display '%s'\n", DisplayString(display));
        return false;
    }
    colormap = rootAttributes.colormap;
    // Taken before the window appears, so that movement during set-up counts too.
    recordPointerStart();
    endsOnInput = true;

    width = fullScreen ? DisplayWidth(display, screen) : options.width;
    height = fullScreen ? DisplayHeight(display, screen) : options.height;
    const unsigned long events = KeyPressMask | ButtonPressMask | PointerMotionMask | StructureNotifyMask | ExposureMask;
    target = createWindow(root, width, height, events, fullScreen);

    XStoreName(display, target, "Orrery");
    XClassHint classHint;
    classHint.res_name = const_cast<char *>("orrery");
    classHint.res_class = const_cast<char *>("Orrery");
    XSetClassHint(display, target, &classHint);
    XSetWMProtocols(display, target, &wmDeleteWindow, 1);

    XMapRaised(display, target);
    if (fullScreen) {
        XEvent mapped;
        // The server refuses a grab on a window that is not viewable, so wait until it is mapped.
        // StructureNotifyMask in the event mask is what brings this event.
        XIfEvent(display, &mapped, isMapNotifyOf, reinterpret_cast<XPointer>(&target));
        grabInput();
    }
    return true;
}

Window X11Saver::createWindow(Window parent, int w, int h, unsigned long eventMask, bool overrideRedirect)
{
    XSetWindowAttributes attributes = {};
    // Black until the first frame, which follows at once.
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.border_pixel = BlackPixel(display, screen);
    attributes.event_mask = eventMask;
    unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
    if (overrideRedirect) {
        // A saver covers everything and keeps the pointer out of sight.
        char none = 0;
        // The one bit is 0 and serves as both shape and mask, so the cursor has no visible pixel
        // and its colours do not matter. The server lets the pixmap be freed once the cursor
        // exists.
        Pixmap empty = XCreateBitmapFromData(display, root, &none, 1, 1);
        XColor black = {};
        blankCursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
        XFreePixmap(display, empty);
        // Keeps the window manager from placing, framing or delaying the window.
        attributes.override_redirect = True;
        attributes.cursor = blankCursor;
        mask |= CWOverrideRedirect | CWCursor;
    }
    ownsTarget = true;
    return XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                         CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
}

bool X11Saver::useRootWindow()
{
    XWindowAttributes attributes;
    if (!visualOf(root, attributes, visual)) {
        std::fprintf(stderr, "orrery: cannot read the root window of display '%s'\n", DisplayString(display));
        return false;
    }
    target = root;
    width = attributes.width;
    height = attributes.height;
    colormap = attributes.colormap;
    // Only these: button presses belong to others.
    XSelectInput(display, root, StructureNotifyMask | ExposureMask);
    return true;
}

// The host may sit on a screen other than the default one, so screen and root are taken from its
// attributes. An InputOnly window exists but cannot be drawn into, and is turned down like a
// missing one.
bool X11Saver::useHostWindow()
{
    Window host = options.windowId;
    XWindowAttributes attributes;
    if (!visualOf(host, attributes, visual) || attributes.c_class == InputOnly) {
        std::fprintf(stderr, "orrery: no window 0x%lx to draw into on display '%s'\n", host, DisplayString(display));
        return false;
    }
    screen = XScreenNumberOfScreen(attributes.screen);
    root = attributes.root;
    width = attributes.width;
    height = attributes.height;
    colormap = attributes.colormap;
    target = host;
    // The host keeps its input events.
    XSelectInput(display, host, StructureNotifyMask | ExposureMask);
    return true;
}

// Fills both results, or returns false when the window cannot be read. It clears lastXError on the
// way, so errors from earlier requests are forgotten.
bool X11Saver::visualOf(Window window, XWindowAttributes &attributes, XVisualInfo &info)
{
    // Lets errors of earlier requests arrive first, so they are not blamed on this window.
    XSync(display, False);
    lastXError = 0;
    Status ok = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    if (!ok || lastXError != 0) {
        lastXError = 0;
        return false;
    }
    XVisualInfo wanted = {};
    // The attributes hold just an opaque Visual; its id finds the full description, with depth and
    // channel masks, that X11Image takes.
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
    // At most 25 tries 20 ms apart, so about half a second, and a grab already won is not asked
    // for again. Failure is not fatal.
    for (int attempt = 0; attempt < 25 && !(keyboard && pointer); ++attempt) {
        if (!keyboard)
            keyboard = XGrabKeyboard(display, target, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!pointer)
            pointer = XGrabPointer(display, target, True, ButtonPressMask | PointerMotionMask, GrabModeAsync,
                                   GrabModeAsync, None, blankCursor, CurrentTime) == GrabSuccess;
        if (!(keyboard && pointer))
            usleep(20000);
    }
    // One grab is enough to set this; the destructor releases both, and releasing one we do not
    // hold does nothing.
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
        if (!pointerStartKnown) {
            pointerStartX = event.xmotion.x_root;
            pointerStartY = event.xmotion.y_root;
            pointerStartKnown = true;
        }
        // Horizontal and vertical distance are added, from the start and not from the last event,
        // so slow drift adds up too. From (100, 100) to (103, 96) is 3 + 4 = 7, which is compared
        // with PointerSlack.
        if (std::abs(event.xmotion.x_root - pointerStartX) + std::abs(event.xmotion.y_root - pointerStartY) > PointerSlack)
            done = true;
        break;
    case ClientMessage:
        if (event.xclient.message_type == wmProtocols && static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow)
            done = true;
        break;
    case ConfigureNotify:
        if (event.xconfigure.window != target)
            break;
        // A mere move also sends this event, and needs no rebuild.
        if (event.xconfigure.width != width || event.xconfigure.height != height) {
            width = event.xconfigure.width;
            height = event.xconfigure.height;
            resized = true;
        }
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == target) {
            targetGone = true;
            done = true;
        }
        break;
    case Expose:
        // Position and size become left, top and the edges just past the end: 30 x 40 at (10, 20)
        // gives { 10, 20, 40, 60 }.
        if (event.xexpose.window == target)
            exposed.push_back({ event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                event.xexpose.y + event.xexpose.height });
        break;
    default:
        break;
    }
}

FrameClock::Clock::time_point X11Saver::now() const
{
    return hooks.virtualTime ? virtualNow : FrameClock::Clock::now();
}

// Returns at the deadline, on X traffic or on a signal. Which one it was is not checked, because
// the loop looks at all of them on its next pass.
void X11Saver::waitForWork(FrameClock::Clock::time_point due, int signalFd)
{
    // Jumping before now() is read leaves no time to wait for, and time never runs backwards.
    if (hooks.virtualTime && due > virtualNow)
        virtualNow = due;
    const int timeoutMs = SaverFrame::pollTimeout(due, now());
    pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { signalFd, POLLIN, 0 } };
    // Without a signal descriptor just the first entry, the X connection, is polled.
    poll(fds, signalFd >= 0 ? 2 : 1, timeoutMs);
}

} // namespace

int runX11Saver(const Options &options, const X11SaverHooks &hooks)
{
    X11Saver saver(options, hooks);
    return saver.run();
}
