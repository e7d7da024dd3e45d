#ifndef ORRERY_WATCH_SESSION_CLAIM_H
#define ORRERY_WATCH_SESSION_CLAIM_H

#include <QString>

// One watcher per session: a lock on a file in XDG_RUNTIME_DIR (the user's own folder) named
// after what the session really is, however its display is spelt: the Wayland compositor's
// socket (its device and inode), else the session bus (its id). It is held while the process
// lives and let go by the kernel when it ends, however it ends.
class SessionClaim
{
public:
    SessionClaim() = default;
    ~SessionClaim();
    SessionClaim(const SessionClaim &) = delete;
    SessionClaim &operator=(const SessionClaim &) = delete;

    // Empty once taken; else the line that says why not: another watcher has it, or
    // WAYLAND_DISPLAY or DISPLAY names nothing the saver could draw on.
    QString take();

private:
    int fd = -1;
};

#endif
