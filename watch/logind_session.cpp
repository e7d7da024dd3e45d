/*
 * Follows the lock state of one logind session over the system bus. connect() finds the session's
 * object path and reads LockedHint once with blocking calls, and an object is made only when both
 * succeed. From then on PropertiesChanged signals feed setLocked(), which emits unlocked() when
 * the state goes from locked to not locked.
 */
#include "logind_session.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cstdlib>

namespace {

const QString Service = "org.freedesktop.login1";
const QString SessionInterface = "org.freedesktop.login1.Session";
constexpr int CallTimeout = 10000;  // ms

QDBusMessage lockedHint(const QDBusConnection &bus, const QString &path)
{
    QDBusMessage get = QDBusMessage::createMethodCall(Service, path, "org.freedesktop.DBus.Properties", "Get");
    get.setArguments({ SessionInterface, "LockedHint" });
    return bus.call(get, QDBus::Block, CallTimeout);
}

} // namespace

std::unique_ptr<LogindSession> LogindSession::connect(QString &why)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        why = "no system bus (" + bus.lastError().message() + ")";
        return nullptr;
    }
    const char *id = std::getenv("XDG_SESSION_ID");
    QDBusMessage getSession = QDBusMessage::createMethodCall(Service, "/org/freedesktop/login1",
                                                             "org.freedesktop.login1.Manager", "GetSession");
    // An unset and an empty XDG_SESSION_ID both become "auto".
    getSession.setArguments({ QString(id && *id ? id : "auto") });
    QDBusMessage session = bus.call(getSession, QDBus::Block, CallTimeout);
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().isEmpty()) {
        why = "no session of logind's (" + session.errorName() + ")";
        return nullptr;
    }
    const QString path = session.arguments().first().value<QDBusObjectPath>().path();
    QDBusMessage hint = lockedHint(bus, path);
    if (hint.type() != QDBusMessage::ReplyMessage || hint.arguments().isEmpty()) {
        why = "logind's session has no LockedHint (" + hint.errorName() + ")";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it. Properties.Get wraps its
    // value in a D-Bus variant, hence the two steps to reach the bool.
    return std::unique_ptr<LogindSession>(
        new LogindSession(bus, path, hint.arguments().first().value<QDBusVariant>().variant().toBool()));
}

LogindSession::LogindSession(const QDBusConnection &bus, const QString &path, bool locked) : bus(bus), path(path)
{
    // The state starts as false, so this first value never emits unlocked(), whichever it is.
    setLocked(locked);
    this->bus.connect(Service, path, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void LogindSession::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                      const QStringList &invalidated)
{
    // The signal reports changes on any interface of this object path, so the others are dropped
    // here.
    if (interface != SessionInterface)
        return;
    // A change arrives either with its new value or only as a name in the invalidated list; the
    // second kind needs a fresh read.
    if (changed.contains("LockedHint"))
        setLocked(changed.value("LockedHint").toBool());
    else if (invalidated.contains("LockedHint"))
        readHint();
}

void LogindSession::readHint()
{
    // A failed read leaves the last known state in place, so an error by itself never counts as an
    // unlock.
    QDBusMessage hint = lockedHint(bus, path);
    if (hint.type() == QDBusMessage::ReplyMessage && !hint.arguments().isEmpty())
        setLocked(hint.arguments().first().value<QDBusVariant>().variant().toBool());
}
