#ifndef ORRERY_WATCH_MUTTER_IDLE_MONITOR_H
#define ORRERY_WATCH_MUTTER_IDLE_MONITOR_H

#include "gnome_overview.h"
#include "idle_source.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include <memory>

// GNOME's idle time: mutter's org.gnome.Mutter.IdleMonitor on the session bus, which holds it
// back while gnome-session has an idle inhibitor (org.freedesktop.ScreenSaver.Inhibit's
// included). Before it says idle it leaves the Activities overview, where a new window gets no
// keyboard.
class MutterIdleMonitor : public IdleSource
{
    Q_OBJECT

public:
    // nullptr, and why in `why`, when the session bus has no idle monitor.
    static std::unique_ptr<MutterIdleMonitor> connect(QString &why);

    QString name() const override { return "GNOME's org.gnome.Mutter.IdleMonitor"; }
    // org.gnome.desktop.session idle-delay, after which GNOME blanks the screen.
    std::optional<std::chrono::seconds> blankDelay() const override;
    void watch(std::chrono::milliseconds after) override;
    void restart() override;

private Q_SLOTS:
    void watchFired(uint id);
    void disconnected();
    void monitorGone();

private:
    explicit MutterIdleMonitor(const QDBusConnection &bus);
    bool addWatch(std::chrono::milliseconds interval);

    QDBusConnection bus;
    QDBusServiceWatcher owner;
    GnomeOverview overview;
    std::chrono::milliseconds after{};
    uint watchId = 0;
    uint activeId = 0;  // the watch for the next input, after a restart
};

#endif
