#ifndef ORRERY_WATCH_DESKTOP_SCREEN_SAVER_H
#define ORRERY_WATCH_DESKTOP_SCREEN_SAVER_H

#include "screen_lock.h"

#include <QDBusConnection>

#include <memory>

// A desktop's own screen saver service on the session bus, which is active while the screen is
// locked or blanked: GNOME Shell's org.gnome.ScreenSaver, KDE's org.freedesktop.ScreenSaver. Both
// answer GetActive and send ActiveChanged.
class DesktopScreenSaver : public ScreenLock
{
    Q_OBJECT

public:
    struct Service
    {
        QString name;       // "GNOME Shell's org.gnome.ScreenSaver"
        QString busName;
        QString path;
        QString interface;
    };
    // Under the shell's own bus name: the public org.gnome.ScreenSaver is a gjs program that the
    // bus starts on the first call, in any desktop where GNOME Shell is installed, and that stays.
    static const Service Gnome;
    static const Service Kde;

    // nullptr, and why in `why`, when the service does not answer GetActive.
    static std::unique_ptr<DesktopScreenSaver> connect(const QDBusConnection &bus, const Service &service, QString &why);

    QString name() const override { return service.name; }

private Q_SLOTS:
    void activeChanged(bool active);

private:
    DesktopScreenSaver(const QDBusConnection &bus, const Service &service, bool active);

    QDBusConnection bus;
    Service service;
};

#endif
