#ifndef ORRERY_WATCH_WAYLAND_IDLE_CONNECTION_H
#define ORRERY_WATCH_WAYLAND_IDLE_CONNECTION_H

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_seat;

// The Wayland display that an idle protocol comes through, with the compositor's first seat,
// dispatched from Qt's event loop: the watcher sleeps on its socket.
class WaylandIdleConnection : public QObject
{
    Q_OBJECT

public:
    // nullptr, and why in `why`, when no compositor answers.
    static std::unique_ptr<WaylandIdleConnection> connect(QString &why);
    ~WaylandIdleConnection() override;

    bool offers(const wl_interface &interface) const;
    // The global of that interface, bound at version 1; offers() must have said yes.
    void *bind(const wl_interface &interface);
    wl_seat *seat() const { return firstSeat; }  // nullptr when the compositor has none
    // Sends what was asked; false (and lost()) once the compositor is gone.
    bool flush();

Q_SIGNALS:
    void lost(const QString &what);

private:
    struct Global
    {
        uint32_t name;
        std::string interface;
    };

    explicit WaylandIdleConnection(wl_display *display);
    bool collectGlobals();
    void dispatch();
    void fail();

    wl_display *display;
    wl_registry *registry = nullptr;
    wl_seat *firstSeat = nullptr;
    std::vector<Global> globals;
    QSocketNotifier *notifier = nullptr;
    bool gone = false;
};

#endif
