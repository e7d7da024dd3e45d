#ifndef ORRERY_WATCH_SESSION_LOCK_H
#define ORRERY_WATCH_SESSION_LOCK_H

#include <QString>

// One watcher per session: a lock on a file in XDG_RUNTIME_DIR (the user's own folder) named
// after the session's display, held while the process lives and let go by the kernel when it
// ends, however it ends.
class SessionLock
{
public:
    SessionLock() = default;
    ~SessionLock();
    SessionLock(const SessionLock &) = delete;
    SessionLock &operator=(const SessionLock &) = delete;

    // Empty once taken; else the line that says why not.
    QString take();

private:
    int fd = -1;
};

#endif
