#ifndef ORRERY_WATCH_KDE_IDLE_H
#define ORRERY_WATCH_KDE_IDLE_H

#include "idle_source.h"
#include "wayland_idle_connection.h"

#include <memory>

struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

// The Wayland compositor's org_kde_kwin_idle, KDE's older idle protocol, which is what sway 1.7
// and other wlroots compositors of its time offer.
class KdeIdle : public IdleSource
{
    Q_OBJECT

public:
    // The connection must offer org_kde_kwin_idle.
    explicit KdeIdle(std::unique_ptr<WaylandIdleConnection> connection);
    ~KdeIdle() override;

    QString name() const override { return "the Wayland compositor's org_kde_kwin_idle"; }
    void watch(std::chrono::milliseconds after) override;
    void restart() override;

private:
    std::unique_ptr<WaylandIdleConnection> connection;
    org_kde_kwin_idle *idle;
    org_kde_kwin_idle_timeout *timeout = nullptr;
    std::chrono::milliseconds after{};
};

#endif
