// orrery-watch: starts the saver when the session is idle, for desktops that run no other
// program's screen saver (GNOME, KDE Plasma) and Wayland compositors with an idle protocol.
#include "autostart_entry.h"
#include "idle_source_choice.h"
#include "screen_lock_choice.h"
#include "session_claim.h"
#include "watch_options.h"
#include "watcher.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Help, enable and disable return before the session is claimed, so they also work while another
// watcher runs. A bad command line gives exit code 2; a refused claim or no idle source gives 1.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    WatchParseResult parsed = parseWatchOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    const WatchOptions &options = parsed.options;
    switch (options.action) {
    case WatchAction::Help:
        std::fputs(watchUsageText().c_str(), stdout);
        return 0;
    case WatchAction::Enable:
        return AutostartEntry::enable(QCoreApplication::applicationFilePath(), options.idleSeconds);
    case WatchAction::Disable:
        return AutostartEntry::disable();
    case WatchAction::Watch:
        break;
    }

    // Must live as long as main, since its destructor closes the locked file and so gives up the
    // session.
    SessionClaim claim;
    const QString taken = claim.take();
    if (!taken.isEmpty()) {
        std::fprintf(stderr, "orrery-watch: %s\n", qPrintable(taken));
        return 1;
    }
    QString tried;
    std::unique_ptr<IdleSource> source = chooseIdleSource(tried);
    if (!source) {
        std::fprintf(stderr, "orrery-watch: no idle source: %s\n", qPrintable(tried));
        return 1;
    }
    // Where the package puts it: /usr/bin/orrery-watch starts /usr/libexec/xscreensaver/orrery.
    const QString saver = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../libexec/xscreensaver/orrery");
    // --idle wins over the desktop's delay. Without it, a blank delay of 300 s gives 300 - min(60,
    // 150) = 240 s, and one of 90 s gives 90 - min(60, 45) = 45 s.
    const auto idle = options.idleSeconds ? std::chrono::seconds(*options.idleSeconds)
                                          : defaultIdleTime(source->blankDelay());
    QString lockTried;
    std::unique_ptr<ScreenLock> lock = chooseScreenLock(lockTried);
    // Declared after the source and the lock so that it is destroyed before them: it refers to
    // both without owning either.
    Watcher watcher(*source, lock.get(), saver);
    watcher.start(idle);
    const QString unless = lock ? "unless " + lock->name() + " says the screen is locked"
                                : "where no screen lock says so (" + lockTried + ")";
    std::fprintf(stderr, "orrery-watch: starting %s after %lld s without input, from %s, %s\n", qPrintable(saver),
                 static_cast<long long>(idle.count()), qPrintable(source->name()), qPrintable(unless));
    // Returns 1 once the watcher has handled the idle source's loss, as it then calls exit(1) on
    // this loop.
    return application.exec();
}
