/*
 * Follows a desktop's screen saver service over D-Bus and passes its active state on as the locked
 * state. The GetActive call in connect both proves that the service can be used and gives the
 * starting state. After that, each ActiveChanged signal updates it.
 */
#include "desktop_screen_saver.h"

#include <QDBusMessage>

namespace {

constexpr int CallTimeout = 10000;  // ms; a shell busy starting up may take a while

} // namespace

const DesktopScreenSaver::Service DesktopScreenSaver::Gnome = {
    "GNOME Shell's org.gnome.ScreenSaver", "org.gnome.Shell.ScreenShield", "/org/gnome/ScreenSaver",
    "org.gnome.ScreenSaver"
};
const DesktopScreenSaver::Service DesktopScreenSaver::Kde = {
    "KDE's org.freedesktop.ScreenSaver", "org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"
};

std::unique_ptr<DesktopScreenSaver> DesktopScreenSaver::connect(const QDBusConnection &bus, const Service &service,
                                                                QString &why)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service.busName, service.path, service.interface, "GetActive");
    QDBusMessage reply = bus.call(get, QDBus::Block, CallTimeout);
    // gnome-session's org.freedesktop.ScreenSaver only takes inhibitors.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.arguments().first().type() != QVariant::Bool) {
        why = "no " + service.busName + " that answers GetActive (" +
              (reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString("not a boolean")) + ")";
        return nullptr;
    }
    // The constructor is private, out of std::make_unique's reach.
    return std::unique_ptr<DesktopScreenSaver>(new DesktopScreenSaver(bus, service, reply.arguments().first().toBool()));
}

DesktopScreenSaver::DesktopScreenSaver(const QDBusConnection &bus, const Service &service, bool active)
    : bus(bus), service(service)
{
    setLocked(active);
    // this->bus is the member: the parameter of the same name is const, and
    // QDBusConnection::connect is not. The slot is matched by its text at run time, so renaming
    // activeChanged alone still compiles but delivers nothing.
    this->bus.connect(service.busName, service.path, service.interface, "ActiveChanged", this,
                      SLOT(activeChanged(bool)));
}

void DesktopScreenSaver::activeChanged(bool active)
{
    setLocked(active);
}
