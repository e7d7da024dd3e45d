#ifndef ORRERY_WATCH_GNOME_OVERVIEW_H
#define ORRERY_WATCH_GNOME_OVERVIEW_H

#include <QDBusConnection>
#include <QObject>

#include <functional>

// GNOME Shell's Activities overview, which is open after every login: while it is, a new window
// shows as a thumbnail and a key goes to the overview's search. The shell's own OverviewActive
// property closes it.
class GnomeOverview : public QObject
{
    Q_OBJECT

public:
    explicit GnomeOverview(const QDBusConnection &bus) : bus(bus) {}

    // Closes the overview if it is open, then calls done; at once without GNOME Shell (mutter
    // alone has no overview).
    void leave(std::function<void()> done);

private:
    QDBusConnection bus;
};

#endif
