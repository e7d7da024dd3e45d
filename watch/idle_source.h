#ifndef ORRERY_WATCH_IDLE_SOURCE_H
#define ORRERY_WATCH_IDLE_SOURCE_H

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// Where the watcher learns that the session has had no input for a while: GNOME's idle monitor
// on the session bus, or the Wayland compositor's idle protocol. The desktop keeps the time, and
// holds it back while a program inhibits idleness; the watcher only sleeps until it says so.
class IdleSource : public QObject
{
    Q_OBJECT

public:
    // What it is, for messages: "GNOME's org.gnome.Mutter.IdleMonitor".
    virtual QString name() const = 0;
    // When this desktop blanks the screen of an idle session, as far as it says.
    virtual std::optional<std::chrono::seconds> blankDelay() const { return std::nullopt; }
    // From now on idled() comes each time the session has been idle for `after`. Called once.
    virtual void watch(std::chrono::milliseconds after) = 0;
    // Counts the idle time from now, as after input: a screen unlocked without a key (logind's
    // Unlock) leaves the desktop's count where the lock left it, often past the idle time.
    virtual void restart() = 0;

Q_SIGNALS:
    void idled();                    // once an idle period, when the screen is ready for the saver
    void lost(const QString &what);  // the bus or the compositor went away; nothing more comes
};

#endif
