#include "wayland_seat.h"

#include "pointer_slack.h"
#include "wayland_ignore.h"

#include <wayland-client.h>

#include <cmath>
#include <unistd.h>

namespace {

template <typename Proxy>
void releaseInput(Proxy *&proxy, void (*release)(Proxy *), void (*destroy)(Proxy *))
{
    if (!proxy)
        return;
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy *>(proxy)) >= 3)
        release(proxy);
    else
        destroy(proxy);
    proxy = nullptr;
}

WaylandSeat *seatOf(void *data)
{
    return static_cast<WaylandSeat *>(data);
}

} // namespace

const wl_seat_listener WaylandSeat::seatListener = {
    [](void *data, wl_seat *, uint32_t capabilities) { seatOf(data)->capabilitiesChanged(capabilities); },
    ignoreEvent,
};

const wl_pointer_listener WaylandSeat::pointerListener = {
    [](void *data, wl_pointer *pointer, uint32_t serial, wl_surface *surface, wl_fixed_t x, wl_fixed_t y) {
        // No cursor surface: the pointer is hidden while it is over the saver.
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        seatOf(data)->pointerAt(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    ignoreEvent,
    [](void *data, wl_pointer *, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        WaylandSeat *seat = seatOf(data);
        seat->pointerAt(seat->firstEntered, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void *data, wl_pointer *, uint32_t, uint32_t, uint32_t, uint32_t state) {
        if (state == WL_POINTER_BUTTON_STATE_PRESSED)
            seatOf(data)->ended = true;
    },
    // A wheel turn is a button press on X11, and ends the saver there too.
    [](void *data, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) { seatOf(data)->ended = true; },
    ignoreEvent,
    ignoreEvent,
    ignoreEvent,
    ignoreEvent,
    ignoreEvent,
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    // Wayland 1.23's headers have a slot for this version 9 event, which a seat bound at
    // MaxVersion never sends.
    ignoreEvent,
#endif
};

const wl_keyboard_listener WaylandSeat::keyboardListener = {
    // The keymap's descriptor is ours to close; the saver needs no keymap.
    [](void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { close(fd); },
    // Keys already held when the focus arrives are not new input.
    [](void *data, wl_keyboard *, uint32_t, wl_surface *surface, wl_array *) {
        seatOf(data)->focused = surface;
        seatOf(data)->everFocused = true;
    },
    [](void *data, wl_keyboard *, uint32_t, wl_surface *surface) { seatOf(data)->focusLeft(surface); },
    [](void *data, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t state) {
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
            seatOf(data)->ended = true;
    },
    ignoreEvent,
    ignoreEvent,
};

const wl_touch_listener WaylandSeat::touchListener = {
    [](void *data, wl_touch *, uint32_t, uint32_t, wl_surface *, int32_t, wl_fixed_t, wl_fixed_t) {
        seatOf(data)->ended = true;
    },
    ignoreEvent,
    ignoreEvent,
    ignoreEvent,
    ignoreEvent,
    ignoreEvent,
    ignoreEvent,
};

// The compositor has handled everything it sent before the sync: a focus still on none of the
// saver's surfaces went to another client.
const wl_callback_listener WaylandSeat::focusCheckListener = {
    [](void *data, wl_callback *callback, uint32_t) {
        WaylandSeat *self = seatOf(data);
        wl_callback_destroy(callback);
        self->focusCheck = nullptr;
        if (self->lostFrom && !self->focused)
            self->ended = true;
        self->lostFrom = nullptr;
    },
};

WaylandSeat::WaylandSeat(wl_seat *seat, uint32_t name, wl_display *display, bool givesWay)
    : seat(seat), registryName(name), display(display), givesWay(givesWay)
{
    wl_seat_add_listener(seat, &seatListener, this);
}

WaylandSeat::~WaylandSeat()
{
    if (focusCheck)
        wl_callback_destroy(focusCheck);
    capabilitiesChanged(0);
    if (wl_seat_get_version(seat) >= 5)
        wl_seat_release(seat);
    else
        wl_seat_destroy(seat);
}

void WaylandSeat::capabilitiesChanged(uint32_t capabilities)
{
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool hasKeyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool hasTouch = capabilities & WL_SEAT_CAPABILITY_TOUCH;
    if (hasPointer && !pointer) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &pointerListener, this);
    } else if (!hasPointer) {
        releaseInput(pointer, wl_pointer_release, wl_pointer_destroy);
    }
    if (hasKeyboard && !keyboard) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, this);
    } else if (!hasKeyboard) {
        releaseInput(keyboard, wl_keyboard_release, wl_keyboard_destroy);
    }
    if (hasTouch && !touch) {
        touch = wl_seat_get_touch(seat);
        wl_touch_add_listener(touch, &touchListener, this);
    } else if (!hasTouch) {
        releaseInput(touch, wl_touch_release, wl_touch_destroy);
    }
}

// Positions are the surface's own; on another of the saver's surfaces the pointer has travelled
// across an output's edge, which takes more than the slack.
void WaylandSeat::pointerAt(wl_surface *surface, double x, double y)
{
    if (!firstEntered) {
        firstEntered = surface;
        startX = x;
        startY = y;
        return;
    }
    if (surface != firstEntered || std::fabs(x - startX) + std::fabs(y - startY) > PointerSlack)
        ended = true;
}

// A surface the saver has destroyed already arrives as null.
void WaylandSeat::focusLeft(wl_surface *surface)
{
    focused = nullptr;
    if (!givesWay || !surface)
        return;
    lostFrom = surface;
    if (!focusCheck) {
        focusCheck = wl_display_sync(display);
        wl_callback_add_listener(focusCheck, &focusCheckListener, this);
    }
}

void WaylandSeat::surfacesShown()
{
    if (givesWay)
        focusDue = std::chrono::steady_clock::now() + FocusWait;
}

// A seat without a keyboard has no focus to give; input that came first ended the saver as input.
bool WaylandSeat::foundLocked() const
{
    return !ended && keyboard && !everFocused && std::chrono::steady_clock::now() >= focusDue;
}

void WaylandSeat::surfaceGone(wl_surface *surface)
{
    if (focused == surface)
        focused = nullptr;
    if (lostFrom == surface)
        lostFrom = nullptr;
    if (firstEntered == surface)
        firstEntered = nullptr;
}
