/*
 * Closes GNOME Shell's overview through two asynchronous property calls, a Get and, if the answer
 * is true, a Set. The caller's callback runs when the last needed reply arrives, whether or not it
 * succeeded.
 */
#include "gnome_overview.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <cstdio>

namespace {

QDBusMessage shellProperty(const QString &method)
{
    return QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties",
                                          method);
}

} // namespace

void GnomeOverview::leave(std::function<void()> done)
{
    QDBusMessage get = shellProperty("Get");
    get.setArguments({ "org.gnome.Shell", "OverviewActive" });
    // Being a child of this object, the pending call dies with it, and done is then not called.
    auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, this, [this, done](QDBusPendingCallWatcher *call) {
        // Deleted later because the object is still emitting the signal being handled.
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> active = *call;
        // An error, such as no shell on the bus, is treated like a closed overview.
        if (active.isError() || !active.value().variant().toBool()) {
            done();
            return;
        }
        QDBusMessage set = shellProperty("Set");
        // The value is wrapped in a QDBusVariant because the standard Set method takes a variant,
        // not a plain boolean.
        set.setArguments({ "org.gnome.Shell", "OverviewActive", QVariant::fromValue(QDBusVariant(false)) });
        auto *hidden = new QDBusPendingCallWatcher(bus.asyncCall(set), this);
        QObject::connect(hidden, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            // The saver starts all the same: a thumbnail in the overview, without the keyboard.
            if (call->isError())
                std::fprintf(stderr, "orrery-watch: GNOME Shell did not close its overview: %s\n",
                             qPrintable(call->error().message()));
            done();
        });
    });
}
