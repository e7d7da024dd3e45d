#ifndef ORRERY_WATCH_IDLE_SOURCE_CHOICE_H
#define ORRERY_WATCH_IDLE_SOURCE_CHOICE_H

#include "idle_source.h"

#include <memory>

// The first idle source that answers: GNOME's idle monitor on the session bus, then the Wayland
// compositor's ext_idle_notifier_v1, then its org_kde_kwin_idle. nullptr when none does, with
// what was tried in `tried`.
std::unique_ptr<IdleSource> chooseIdleSource(QString &tried);

#endif
