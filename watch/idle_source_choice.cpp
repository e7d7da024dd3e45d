/*
 * Tries GNOME's idle monitor, then one Wayland connection for two protocols, and hands back the
 * first source that can work. Each failed attempt leaves its reason for the final message.
 */
#include "idle_source_choice.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "ext_idle_notifier.h"
#include "idle-client-protocol.h"
#include "kde_idle.h"
#include "mutter_idle_monitor.h"
#include "wayland_idle_connection.h"

std::unique_ptr<IdleSource> chooseIdleSource(QString &tried)
{
    QString gnomeWhy;
    if (auto gnome = MutterIdleMonitor::connect(gnomeWhy))
        return gnome;
    QString waylandWhy;
    auto wayland = WaylandIdleConnection::connect(waylandWhy);
    // A failed connection is null, which makes both flags false and keeps the reason that connect
    // gave.
    const bool ext = wayland && wayland->offers(ext_idle_notifier_v1_interface);
    const bool kde = wayland && wayland->offers(org_kde_kwin_idle_interface);
    // Idleness is a seat's: without one there is no input to miss.
    if ((ext || kde) && wayland->seat())
        return ext ? std::unique_ptr<IdleSource>(new ExtIdleNotifier(std::move(wayland)))
                   : std::unique_ptr<IdleSource>(new KdeIdle(std::move(wayland)));
    // Reached with a protocol on offer when the seat is missing, so the message names that and not
    // the protocol.
    if (ext || kde)
        waylandWhy = QString("the Wayland compositor offers %1 but no seat").arg(ext ? "ext_idle_notifier_v1" : "org_kde_kwin_idle");
    else if (wayland)
        waylandWhy = "the Wayland compositor offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle";
    tried = "GNOME: " + gnomeWhy + "; Wayland: " + waylandWhy;
    return nullptr;
}
