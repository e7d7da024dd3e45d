#ifndef ORRERY_WATCH_SCREEN_LOCK_H
#define ORRERY_WATCH_SCREEN_LOCK_H

#include <QObject>
#include <QString>

// Where the watcher learns that the session's screen is locked, or blanked by the desktop's own
// shield: GNOME Shell, KDE's screen locker, logind. Behind it the saver would draw unseen, take
// none of the keys typed at the lock, and be on screen after the unlock.
class ScreenLock : public QObject
{
    Q_OBJECT

public:
    // What it is, for messages: "GNOME Shell's org.gnome.ScreenSaver".
    virtual QString name() const = 0;
    bool locked() const { return isLocked; }

Q_SIGNALS:
    void unlocked();

protected:
    void setLocked(bool locked)
    {
        const bool was = isLocked;
        isLocked = locked;
        if (was && !locked)
            Q_EMIT unlocked();
    }

private:
    bool isLocked = false;
};

#endif
