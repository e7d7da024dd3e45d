/*
 * Tries each lock source in turn and returns the first that connects, gathering the others'
 * reasons, joined by "; ", for when none does.
 */
#include "screen_lock_choice.h"

#include "desktop_screen_saver.h"
#include "logind_session.h"

std::unique_ptr<ScreenLock> chooseScreenLock(QString &tried)
{
    QStringList why;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        for (const auto *service : { &DesktopScreenSaver::Gnome, &DesktopScreenSaver::Kde }) {
            QString serviceWhy;
            if (auto lock = DesktopScreenSaver::connect(session, *service, serviceWhy))
                return lock;
            why << serviceWhy;
        }
    } else {
        why << "no session bus";
    }
    // Asked even without a session bus, because logind is on the system bus. `tried` is set only
    // when this fails too.
    QString logindWhy;
    if (auto lock = LogindSession::connect(logindWhy))
        return lock;
    why << logindWhy;
    tried = why.join("; ");
    return nullptr;
}
