/*
 * Connects to the compositor, lists the globals it announces, binds the first seat if there is
 * one, and lets a socket notifier drive dispatch() from Qt's event loop. Requests made on the
 * bound objects are buffered until flush() or the next dispatch sends them. A failure in either
 * goes to fail(), which sets gone and emits lost() a single time.
 */
#include "wayland_idle_connection.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

void quiet(const char *, va_list) {}

} // namespace

std::unique_ptr<WaylandIdleConnection> WaylandIdleConnection::connect(QString &why)
{
    const char *name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        why = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    // The library's own complaint would be a second line beside ours.
    wl_log_set_handler_client(quiet);
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        why = QString("no Wayland compositor answers at '%1'").arg(name);
        return nullptr;
    }
    // From here the object owns the display, so the early return below disconnects it through the
    // destructor.
    std::unique_ptr<WaylandIdleConnection> connection(new WaylandIdleConnection(display));
    if (!connection->collectGlobals()) {
        why = QString("the Wayland compositor at '%1' went away").arg(name);
        return nullptr;
    }
    if (connection->offers(wl_seat_interface))
        connection->firstSeat = static_cast<wl_seat *>(connection->bind(wl_seat_interface));
    return connection;
}

WaylandIdleConnection::WaylandIdleConnection(wl_display *display) : display(display) {}

WaylandIdleConnection::~WaylandIdleConnection()
{
    // The notifier goes before the disconnect closes its socket, and the seat and registry go
    // while their display still exists.
    delete notifier;
    if (firstSeat)
        wl_seat_destroy(firstSeat);
    if (registry)
        wl_registry_destroy(registry);
    wl_display_disconnect(display);
}

bool WaylandIdleConnection::collectGlobals()
{
    // Static because libwayland keeps the pointer to the listener, not a copy. The second handler
    // ignores removals, so globals may still list something the compositor has withdrawn.
    static const wl_registry_listener listener = {
        [](void *data, wl_registry *, uint32_t name, const char *interface, uint32_t) {
            static_cast<WaylandIdleConnection *>(data)->globals.push_back({ name, interface });
        },
        [](void *, wl_registry *, uint32_t) {},
    };
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, this);
    // The roundtrip returns once the compositor has answered the registry request, so globals is
    // filled before offers() is asked.
    if (wl_display_roundtrip(display) < 0)
        return false;
    notifier = new QSocketNotifier(wl_display_get_fd(display), QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, this, &WaylandIdleConnection::dispatch);
    return true;
}

bool WaylandIdleConnection::offers(const wl_interface &interface) const
{
    return std::any_of(globals.begin(), globals.end(),
                       [&](const Global &global) { return global.interface == interface.name; });
}

void *WaylandIdleConnection::bind(const wl_interface &interface)
{
    // The first match in order of announcement wins, which with several seats makes it the first
    // seat.
    auto global = std::find_if(globals.begin(), globals.end(),
                               [&](const Global &g) { return g.interface == interface.name; });
    return wl_registry_bind(registry, global->name, &interface, 1);
}

bool WaylandIdleConnection::flush()
{
    // EAGAIN means the socket is full, not lost: the rest stays buffered for a later flush.
    if (!gone && wl_display_flush(display) < 0 && errno != EAGAIN)
        fail();
    return !gone;
}

void WaylandIdleConnection::dispatch()
{
    // Only the watcher reads this connection, so dispatching what is there cannot block.
    if (wl_display_dispatch(display) < 0)
        fail();
    else
        flush();
}

void WaylandIdleConnection::fail()
{
    if (gone)
        return;
    gone = true;
    // A closed socket stays readable, so an enabled notifier would keep waking the loop.
    notifier->setEnabled(false);
    // With no error recorded on the display, the message falls back to the text for EPIPE.
    const int error = wl_display_get_error(display);
    Q_EMIT lost(QString("lost the Wayland compositor (%1)")
                    .arg(error == EPROTO ? "protocol error" : std::strerror(error ? error : EPIPE)));
}
