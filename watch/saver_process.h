#ifndef ORRERY_WATCH_SAVER_PROCESS_H
#define ORRERY_WATCH_SAVER_PROCESS_H

#include <QObject>
#include <QString>

#include <memory>
#include <sys/types.h>

class QSocketNotifier;

// The saver, started full screen, and its end, awaited on a pidfd in Qt's event loop. It is not
// the watcher's to stop: it ends on input as it always does, also after the watcher has gone.
class SaverProcess : public QObject
{
    Q_OBJECT

public:
    explicit SaverProcess(const QString &program);
    ~SaverProcess() override;

    // The saver's exit code when it found itself behind a screen lock: on Wayland, a full-screen
    // saver that the compositor gives no keyboard soon after it shows is behind one (orrery(6)).
    static constexpr int LockedExitCode = 3;

    bool running() const { return pid > 0; }
    // Starts `program --fullscreen`; says so in one line on stderr when it cannot.
    void start();

Q_SIGNALS:
    // It has ended: behind a lock (LockedExitCode), or otherwise, after a line on stderr when
    // that was a fault.
    void ended(bool behindLock);

private:
    void reap();

    QByteArray program;
    pid_t pid = -1;
    int pidFd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};

#endif
