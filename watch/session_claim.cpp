#include "session_claim.h"

#include <QDBusConnection>
#include <QFile>
#include <QDBusMessage>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Whether a Unix socket at `path` (abstract when it starts with '@') takes a connection.
bool answers(const QByteArray &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<int>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), path.size());
    socklen_t length = offsetof(sockaddr_un, sun_path) + path.size();
    if (path.startsWith('@'))
        address.sun_path[0] = '\0';
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0;
    if (fd >= 0)
        close(fd);
    return connected;
}

// The compositor's socket, as libwayland finds it: WAYLAND_DISPLAY itself when it is a path.
QString waylandIdentity(const QString &display, const QString &runtime, QString &fault)
{
    const QString path = display.startsWith('/') ? display : runtime + "/" + display;
    struct stat info = {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        fault = display == path ? QString("WAYLAND_DISPLAY names %1, which is no compositor's socket").arg(path)
                                : QString("WAYLAND_DISPLAY is '%1', but %2 is no compositor's socket").arg(display, path);
        return QString();
    }
    return QString("wayland-%1-%2").arg(info.st_dev).arg(info.st_ino);
}

bool isSocket(const QByteArray &path)
{
    struct stat info = {};
    return stat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// A local X display (":0", "unix:0.0") must have its server's socket; another host's is the
// network's to reach. Not connected to where the file is there: GNOME Shell starts Xwayland on
// a connection.
bool x11Usable(const QString &display)
{
    const QRegularExpressionMatch local = QRegularExpression("^(unix)?:([0-9]+)(\\.[0-9]+)?$").match(display);
    if (local.hasMatch()) {
        const QByteArray socket = "/tmp/.X11-unix/X" + local.captured(2).toLatin1();
        return isSocket(socket) || answers("@" + socket);
    }
    return QRegularExpression("^[^:]+:[0-9]+(\\.[0-9]+)?$").match(display).hasMatch() ||
           (display.startsWith('/') && isSocket(QFile::encodeName(display.section(':', 0, 0))));
}

QString busIdentity()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QString();
    QDBusMessage id = bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                              "org.freedesktop.DBus", "GetId"));
    return id.type() == QDBusMessage::ReplyMessage && !id.arguments().isEmpty()
               ? "bus-" + id.arguments().first().toString()
               : QString();
}

} // namespace

SessionClaim::~SessionClaim()
{
    if (fd >= 0)
        close(fd);
}

QString SessionClaim::take()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return "XDG_RUNTIME_DIR is not set, so orrery-watch cannot tell whether another one watches this session";
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const char *x11 = std::getenv("DISPLAY");
    if (wayland && !*wayland)
        return "WAYLAND_DISPLAY is set but empty, which names no compositor";
    // DISPLAY is the saver's only where there is no compositor.
    if (!wayland && x11 && !x11Usable(x11))
        return QString("DISPLAY is '%1', which names no X server here").arg(x11);
    QString identity;
    if (wayland) {
        QString fault;
        identity = waylandIdentity(QString::fromLocal8Bit(wayland), QString::fromLocal8Bit(runtime), fault);
        if (identity.isEmpty())
            return fault;
    } else {
        identity = busIdentity();
    }
    // Neither a compositor nor a session bus: there is nothing to watch, as the idle sources say.
    if (identity.isEmpty())
        return QString();
    const QByteArray path = QString("%1/orrery-watch-%2.lock").arg(runtime, identity).toLocal8Bit();
    fd = open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString("cannot open %1: %2").arg(QString::fromLocal8Bit(path), std::strerror(errno));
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
