#ifndef ORRERY_WATCH_AUTOSTART_ENTRY_H
#define ORRERY_WATCH_AUTOSTART_ENTRY_H

#include <QString>

#include <optional>

// The user's XDG autostart entry for the watcher, $XDG_CONFIG_HOME/autostart/orrery-watch.desktop
// (~/.config/autostart), which GNOME, Plasma and the other desktops with XDG autostart start at
// every login. It is the entry the package ships beside the watcher
// (share/orrery/orrery-watch.desktop), its command this watcher's own path with the idle time
// given, else with the one the entry had.
// Each returns the exit code after one line on stdout (or stderr, for a fault).
namespace AutostartEntry {

int enable(const QString &watcher, std::optional<int> idleSeconds);
int disable();

} // namespace AutostartEntry

#endif
