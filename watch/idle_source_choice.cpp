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
    if (wayland && wayland->offers(ext_idle_notifier_v1_interface))
        return std::make_unique<ExtIdleNotifier>(std::move(wayland));
    if (wayland && wayland->offers(org_kde_kwin_idle_interface))
        return std::make_unique<KdeIdle>(std::move(wayland));
    if (wayland)
        waylandWhy = "the Wayland compositor offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle";
    tried = "GNOME: " + gnomeWhy + "; Wayland: " + waylandWhy;
    return nullptr;
}
