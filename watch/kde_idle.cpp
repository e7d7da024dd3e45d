/*
 * Keeps one compositor timeout on the connection's seat and turns its idle event into idled(),
 * replacing that timeout whenever the count must start afresh.
 */
#include "kde_idle.h"

#include "idle-client-protocol.h"

KdeIdle::KdeIdle(std::unique_ptr<WaylandIdleConnection> connection) : connection(std::move(connection))
{
    idle = static_cast<org_kde_kwin_idle *>(this->connection->bind(org_kde_kwin_idle_interface));
    QObject::connect(this->connection.get(), &WaylandIdleConnection::lost, this, &IdleSource::lost);
}

KdeIdle::~KdeIdle()
{
    // This body runs before the connection member is destroyed, so both objects are let go while
    // their display still exists.
    if (timeout)
        org_kde_kwin_idle_timeout_release(timeout);
    org_kde_kwin_idle_destroy(idle);
}

// A new timeout counts from its making.
void KdeIdle::restart()
{
    if (timeout)
        org_kde_kwin_idle_timeout_release(timeout);
    timeout = nullptr;
    watch(after);
}

void KdeIdle::watch(std::chrono::milliseconds after)
{
    this->after = after;
    // Static because libwayland keeps the pointer, not a copy. The second handler, for input after
    // idling, has nothing to do.
    static const org_kde_kwin_idle_timeout_listener listener = {
        [](void *data, org_kde_kwin_idle_timeout *) { Q_EMIT static_cast<KdeIdle *>(data)->idled(); },
        [](void *, org_kde_kwin_idle_timeout *) {},
    };
    timeout = org_kde_kwin_idle_get_idle_timeout(idle, connection->seat(), static_cast<uint32_t>(after.count()));
    org_kde_kwin_idle_timeout_add_listener(timeout, &listener, this);
    connection->flush();
}
