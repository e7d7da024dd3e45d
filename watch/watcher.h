#ifndef ORRERY_WATCH_WATCHER_H
#define ORRERY_WATCH_WATCHER_H

#include "idle_source.h"
#include "saver_process.h"
#include "screen_lock.h"

#include <QObject>

#include <chrono>

// The watch: the saver each time the session becomes idle, unless the last one still runs or
// the screen is locked; after an unlock the whole idle time again. Where no screen lock says so
// (lock may be null), the saver finds a lock itself and ends, and the next idle period tries
// again. The idle source's loss ends the event loop with exit code 1.
class Watcher : public QObject
{
    Q_OBJECT

public:
    Watcher(IdleSource &source, ScreenLock *lock, const QString &saver);

    void start(std::chrono::seconds idle);

private:
    IdleSource &source;
    ScreenLock *lock;
    SaverProcess saver;
    bool foundLocked = false;  // the last saver ended behind a lock, and said so
    bool ending = false;
};

// The idle time when none is given: a minute before the desktop blanks the screen (half way
// there for a blank under two minutes), else four minutes, a minute before Plasma's default lock.
std::chrono::seconds defaultIdleTime(std::optional<std::chrono::seconds> blankDelay);

#endif
