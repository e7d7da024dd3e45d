#ifndef ORRERY_LINUX_WAYLAND_SEAT_H
#define ORRERY_LINUX_WAYLAND_SEAT_H

#include <chrono>
#include <cstdint>

struct wl_callback;
struct wl_callback_listener;
struct wl_display;
struct wl_keyboard;
struct wl_keyboard_listener;
struct wl_pointer;
struct wl_pointer_listener;
struct wl_seat;
struct wl_seat_listener;
struct wl_surface;
struct wl_touch;
struct wl_touch_listener;

// One seat's keyboard, pointer and touch, as far as the saver cares: which input ends it. A key,
// a button, a wheel turn or a touch does, and so does pointer travel of more than PointerSlack
// pixels (Manhattan) from where the pointer first entered one of the saver's surfaces, or its
// entering another of them. The pointer is hidden over the saver's surfaces.
//
// A full-screen saver also gives way, as on Windows when another program takes the foreground:
// the keyboard focus leaving its surfaces for another client's (a locker, a second saver) ends
// it, once the compositor has answered a sync sent after the leave, so that focus moving on to
// another of the saver's surfaces, which comes with the leave, does not. Nor does focus that goes
// with a surface the saver destroys (its output went away).
//
// A full-screen saver that gets no keyboard focus at all within FocusWait of showing its
// surfaces, on a seat that has a keyboard, was started behind a screen lock (a desktop's lock
// screen, swaylock): there it would get almost no frames and none of the keys typed at the lock,
// and be on screen after the unlock. It ends then too, and the saver's exit code says so.
class WaylandSeat
{
public:
    static constexpr uint32_t MaxVersion = 5;
    static constexpr std::chrono::milliseconds FocusWait{ 2000 };
    // What the saver exits with when it found itself behind a lock, for the program that
    // started it to tell from an end by input.
    static constexpr int LockedExitCode = 3;

    // Takes the seat, bound at a version of at most MaxVersion; name is its registry name.
    // givesWay: the keyboard focus leaving for another client ends the saver.
    WaylandSeat(wl_seat *seat, uint32_t name, wl_display *display, bool givesWay);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat &) = delete;
    WaylandSeat &operator=(const WaylandSeat &) = delete;

    uint32_t name() const { return registryName; }
    bool endedSaver() const { return ended || foundLocked(); }
    bool foundLocked() const;
    // The saver's surfaces are configured and their first frames follow now.
    void surfacesShown();
    // The saver is about to destroy one of its surfaces.
    void surfaceGone(wl_surface *surface);

private:
    static const wl_seat_listener seatListener;
    static const wl_pointer_listener pointerListener;
    static const wl_keyboard_listener keyboardListener;
    static const wl_touch_listener touchListener;
    static const wl_callback_listener focusCheckListener;

    void capabilitiesChanged(uint32_t capabilities);
    void pointerAt(wl_surface *surface, double x, double y);
    void focusLeft(wl_surface *surface);

    wl_seat *seat;
    uint32_t registryName;
    wl_display *display;
    bool givesWay;
    wl_pointer *pointer = nullptr;
    wl_keyboard *keyboard = nullptr;
    wl_touch *touch = nullptr;
    wl_surface *firstEntered = nullptr;
    double startX = 0;
    double startY = 0;
    wl_surface *focused = nullptr;     // the saver's surface with the keyboard focus
    wl_surface *lostFrom = nullptr;    // the one that lost it, until the focus check answers
    wl_callback *focusCheck = nullptr;
    bool everFocused = false;
    std::chrono::steady_clock::time_point focusDue = std::chrono::steady_clock::time_point::max();
    bool ended = false;
};

#endif
