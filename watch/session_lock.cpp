/*
 * Builds a lock file path from the session's display name and puts a write lock on that file,
 * reporting success as an empty string. The descriptor stays open in fd until the object is
 * destroyed, because closing it gives the lock up. take() is meant for one call per object, as a
 * second would overwrite fd.
 */
#include "session_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The display the session's programs draw on: the compositor's socket, else the X server.
QString sessionName()
{
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const char *x11 = std::getenv("DISPLAY");
    QString name = wayland && *wayland ? wayland : x11 && *x11 ? x11 : "";
    // A Wayland display may be given as an absolute path, so slashes must go for the result to be
    // one file name: "/run/w-0" becomes "_run_w-0", and ":0" becomes "_0".
    QString safe;
    for (QChar c : name)
        safe += c.isLetterOrNumber() || c == '-' || c == '.' ? c : QChar('_');
    return safe;
}

} // namespace

SessionLock::~SessionLock()
{
    if (fd >= 0)
        close(fd);
}

QString SessionLock::take()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return "XDG_RUNTIME_DIR is not set, so orrery-watch cannot tell whether another one watches this session";
    const QByteArray path = QString("%1/orrery-watch-%2.lock").arg(runtime, sessionName()).toLocal8Bit();
    fd = open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString("cannot open %1: %2").arg(QString::fromLocal8Bit(path), std::strerror(errno));
    // The zeroed start and length cover the whole file, even while it is empty.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &lock) == 0)
        return QString();
    // A record lock, unlike flock, names the process that holds it.
    if (fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK)
        return QString("another orrery-watch (PID %1) watches this session already").arg(lock.l_pid);
    return QString("cannot lock %1: %2").arg(QString::fromLocal8Bit(path), std::strerror(errno));
}
