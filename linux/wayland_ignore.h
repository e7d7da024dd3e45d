#ifndef ORRERY_LINUX_WAYLAND_IGNORE_H
#define ORRERY_LINUX_WAYLAND_IGNORE_H

// Stands in a Wayland listener for any event the saver has no use for: a lambda without captures
// converts to a function pointer of whatever parameters the slot has.
constexpr auto ignoreEvent = [](auto...) {};

#endif
