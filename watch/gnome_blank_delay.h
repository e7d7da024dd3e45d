#ifndef ORRERY_WATCH_GNOME_BLANK_DELAY_H
#define ORRERY_WATCH_GNOME_BLANK_DELAY_H

#include <chrono>
#include <optional>

// GNOME's org.gnome.desktop.session idle-delay: how long the session is idle before GNOME blanks
// the screen (and locks it, where locking is on). Nothing when the setting is not installed or
// is 0, GNOME's "never".
std::optional<std::chrono::seconds> gnomeBlankDelay();

#endif
