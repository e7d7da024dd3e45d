#ifndef ORRERY_LINUX_WAYLAND_SEAT_H
#define ORRERY_LINUX_WAYLAND_SEAT_H

#include <cstdint>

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
class WaylandSeat
{
public:
    static constexpr uint32_t MaxVersion = 5;

    // Takes the seat, bound at a version of at most MaxVersion; name is its registry name.
    WaylandSeat(wl_seat *seat, uint32_t name);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat &) = delete;
    WaylandSeat &operator=(const WaylandSeat &) = delete;

    uint32_t name() const { return registryName; }
    bool endedSaver() const { return ended; }

private:
    static const wl_seat_listener seatListener;
    static const wl_pointer_listener pointerListener;
    static const wl_keyboard_listener keyboardListener;
    static const wl_touch_listener touchListener;

    void capabilitiesChanged(uint32_t capabilities);
    void pointerAt(wl_surface *surface, double x, double y);

    wl_seat *seat;
    uint32_t registryName;
    wl_pointer *pointer = nullptr;
    wl_keyboard *keyboard = nullptr;
    wl_touch *touch = nullptr;
    wl_surface *firstEntered = nullptr;
    double startX = 0;
    double startY = 0;
    bool ended = false;
};

#endif
