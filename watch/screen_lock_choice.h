#ifndef ORRERY_WATCH_SCREEN_LOCK_CHOICE_H
#define ORRERY_WATCH_SCREEN_LOCK_CHOICE_H

#include "screen_lock.h"

#include <memory>

// The first that answers: GNOME Shell's org.gnome.ScreenSaver, KDE's org.freedesktop.ScreenSaver
// on the session bus, then logind's LockedHint of this session. nullptr where none does (sway:
// its lockers change nothing a client can see), with what was tried in `tried`.
std::unique_ptr<ScreenLock> chooseScreenLock(QString &tried);

#endif
