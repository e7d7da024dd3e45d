#include "mutter_idle_monitor.h"

#include "gnome_blank_delay.h"

#include <QDBusMessage>

namespace {

const QString Service = "org.gnome.Mutter.IdleMonitor";
const QString Path = "/org/gnome/Mutter/IdleMonitor/Core";
const QString Interface = "org.gnome.Mutter.IdleMonitor";
constexpr int CallTimeout = 10000;  // ms; a shell busy starting up may take a while

// Blocks until the reply or the timeout. Failure comes back as a message of another type, which is
// why callers check for ReplyMessage.
QDBusMessage call(const QDBusConnection &bus, const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, CallTimeout);
}

} // namespace

std::unique_ptr<MutterIdleMonitor> MutterIdleMonitor::connect(QString &why)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        why = "no session bus (" + bus.lastError().message() + ")";
        return nullptr;
    }
    // The idle time itself is not used; any proper reply shows that the monitor is there.
    QDBusMessage reply = call(bus, "GetIdletime");
    if (reply.type() != QDBusMessage::ReplyMessage) {
        why = "no " + Service + " on the session bus (" + reply.errorName() + ")";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<MutterIdleMonitor>(new MutterIdleMonitor(bus));
}

MutterIdleMonitor::MutterIdleMonitor(const QDBusConnection &bus)
    : bus(bus), owner(Service, bus, QDBusServiceWatcher::WatchForUnregistration), overview(bus)
{
    QObject::connect(&owner, &QDBusServiceWatcher::serviceUnregistered, this, &MutterIdleMonitor::monitorGone);
    // libdbus says so when the bus closes the connection.
    this->bus.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local", "Disconnected", this,
                      SLOT(disconnected()));
}

std::optional<std::chrono::seconds> MutterIdleMonitor::blankDelay() const
{
    return gnomeBlankDelay();
}

void MutterIdleMonitor::watch(std::chrono::milliseconds after)
{
    this->after = after;
    // Mutter sends WatchFired to the client that added the watch alone.
    bus.connect(Service, Path, Interface, "WatchFired", this, SLOT(watchFired(uint)));
    addWatch(after);
}

bool MutterIdleMonitor::addWatch(std::chrono::milliseconds interval)
{
    QDBusMessage reply = call(bus, "AddIdleWatch", { QVariant::fromValue(quint64(interval.count())) });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        Q_EMIT lost(Service + " refused an idle watch (" + reply.errorMessage() + ")");
        return false;
    }
    watchId = reply.arguments().first().toUInt();
    return true;
}

// Mutter counts from the last input and fires at once for a time already past: the watch moves
// on by the idle time so far, until the next input brings the usual one back.
void MutterIdleMonitor::restart()
{
    QDBusMessage idle = call(bus, "GetIdletime");
    if (idle.type() != QDBusMessage::ReplyMessage || idle.arguments().isEmpty())
        return;
    call(bus, "RemoveWatch", { watchId });
    if (!addWatch(after + std::chrono::milliseconds(idle.arguments().first().toULongLong())))
        return;
    if (!activeId) {
        QDBusMessage active = call(bus, "AddUserActiveWatch");
        if (active.type() == QDBusMessage::ReplyMessage && !active.arguments().isEmpty())
            activeId = active.arguments().first().toUInt();
    }
}

void MutterIdleMonitor::watchFired(uint id)
{
    if (id == watchId) {
        overview.leave([this] { Q_EMIT idled(); });
    } else if (id == activeId) {
        activeId = 0;
        call(bus, "RemoveWatch", { watchId });
        addWatch(after);
    }
}

void MutterIdleMonitor::disconnected()
{
    Q_EMIT lost("lost the session bus");
}

void MutterIdleMonitor::monitorGone()
{
    // QtDBus also says so of every name when the bus itself goes: the bus, asked, tells which.
    QDBusMessage ping = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "GetId");
    // Any reply proves that the bus is alive and the service alone has gone. An error or a timeout
    // is taken as the loss of the bus.
    const bool busThere = bus.call(ping, QDBus::Block, CallTimeout).type() == QDBusMessage::ReplyMessage;
    Q_EMIT lost(busThere ? Service + " left the session bus" : "lost the session bus");
}
