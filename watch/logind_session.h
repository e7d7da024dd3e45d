#ifndef ORRERY_WATCH_LOGIND_SESSION_H
#define ORRERY_WATCH_LOGIND_SESSION_H

#include "screen_lock.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <memory>

// logind's session on the system bus, whose LockedHint the session's screen locker sets while
// it holds the screen (GNOME Shell and KDE's locker do, where logind runs).
class LogindSession : public ScreenLock
{
    Q_OBJECT

public:
    // The session of XDG_SESSION_ID, else logind's "auto" (the caller's own, or its user's
    // graphical one). nullptr, and why in `why`, when logind does not answer.
    static std::unique_ptr<LogindSession> connect(QString &why);

    QString name() const override { return "logind's LockedHint"; }

private Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    LogindSession(const QDBusConnection &bus, const QString &path, bool locked);
    void readHint();

    QDBusConnection bus;
    QString path;
};

#endif
