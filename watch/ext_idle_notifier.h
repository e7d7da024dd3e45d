#ifndef ORRERY_WATCH_EXT_IDLE_NOTIFIER_H
#define ORRERY_WATCH_EXT_IDLE_NOTIFIER_H

#include "idle_source.h"
#include "wayland_idle_connection.h"

#include <memory>

struct ext_idle_notification_v1;
struct ext_idle_notifier_v1;

// The Wayland compositor's ext_idle_notifier_v1 (KWin, newer wlroots compositors), which keeps
// its time back while a client holds zwp_idle_inhibit_v1.
class ExtIdleNotifier : public IdleSource
{
    Q_OBJECT

public:
    // The connection must offer ext_idle_notifier_v1.
    explicit ExtIdleNotifier(std::unique_ptr<WaylandIdleConnection> connection);
    ~ExtIdleNotifier() override;

    QString name() const override { return "the Wayland compositor's ext_idle_notifier_v1"; }
    void watch(std::chrono::milliseconds after) override;
    void restart() override;

private:
    std::unique_ptr<WaylandIdleConnection> connection;
    ext_idle_notifier_v1 *notifier;
    ext_idle_notification_v1 *notification = nullptr;
    std::chrono::milliseconds after{};
};

#endif
