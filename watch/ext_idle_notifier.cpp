/*
 * Asks the compositor for an idle notification and turns its idled event into the idled() signal;
 * restart replaces the notification to count afresh.
 */
#include "ext_idle_notifier.h"

#include "ext-idle-notify-v1-client-protocol.h"

ExtIdleNotifier::ExtIdleNotifier(std::unique_ptr<WaylandIdleConnection> connection)
    : connection(std::move(connection))
{
    notifier = static_cast<ext_idle_notifier_v1 *>(this->connection->bind(ext_idle_notifier_v1_interface));
    QObject::connect(this->connection.get(), &WaylandIdleConnection::lost, this, &IdleSource::lost);
}

ExtIdleNotifier::~ExtIdleNotifier()
{
    // Both proxies go before the connection member, which is destroyed after this body.
    if (notification)
        ext_idle_notification_v1_destroy(notification);
    ext_idle_notifier_v1_destroy(notifier);
}

// A new notification's time counts from its making.
void ExtIdleNotifier::restart()
{
    // watch overwrites the pointer without destroying what it held, so the old notification goes
    // first.
    if (notification)
        ext_idle_notification_v1_destroy(notification);
    notification = nullptr;
    watch(after);
}

void ExtIdleNotifier::watch(std::chrono::milliseconds after)
{
    this->after = after;
    // Static because libwayland keeps the pointer, not a copy. The second handler does nothing but
    // must exist, as libwayland aborts on a null one.
    static const ext_idle_notification_v1_listener listener = {
        [](void *data, ext_idle_notification_v1 *) { Q_EMIT static_cast<ExtIdleNotifier *>(data)->idled(); },
        [](void *, ext_idle_notification_v1 *) {},
    };
    notification = ext_idle_notifier_v1_get_idle_notification(notifier, static_cast<uint32_t>(after.count()),
                                                               connection->seat());
    ext_idle_notification_v1_add_listener(notification, &listener, this);
    connection->flush();
}
