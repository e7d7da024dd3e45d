/*
 * Spawns the saver and learns of its end without blocking. start() opens a pidfd for the child,
 * which becomes readable when the child exits; the notifier on it then calls reap(), which
 * collects the status, clears the state and emits ended(). Call start() only while running() is
 * false, since it overwrites the pid and descriptor of the last child.
 */
#include "saver_process.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// glibc 2.36 as Debian 12 first shipped it (before 2.36-9+deb12u15) gives pidfd_open no C linkage.
extern "C" {
#include <sys/pidfd.h>
}

extern char **environ;

SaverProcess::SaverProcess(const QString &program) : program(program.toLocal8Bit()) {}

SaverProcess::~SaverProcess()
{
    if (pidFd >= 0)
        close(pidFd);
}

void SaverProcess::start()
{
    char fullscreen[] = "--fullscreen";
    char *argv[] = { program.data(), fullscreen, nullptr };
    pid_t child = -1;
    // posix_spawn returns the error number itself, so the message uses that and not errno.
    if (int error = posix_spawn(&child, program.constData(), nullptr, nullptr, argv, environ)) {
        std::fprintf(stderr, "orrery-watch: cannot start the saver %s: %s\n", program.constData(), std::strerror(error));
        return;
    }
    pid = child;
    pidFd = pidfd_open(pid, 0);
    if (pidFd < 0) {
        // Linux before 5.3: the saver runs unwatched, and the next idle period may start another.
        std::fprintf(stderr, "orrery-watch: cannot watch the saver: %s\n", std::strerror(errno));
        pid = -1;
        return;
    }
    notifier.reset(new QSocketNotifier(pidFd, QSocketNotifier::Read));
    QObject::connect(notifier.get(), &QSocketNotifier::activated, this, &SaverProcess::reap);
}

void SaverProcess::reap()
{
    int status = 0;
    // WNOHANG keeps the event loop from blocking: with the child still alive waitpid gives 0, and
    // the notifier stays in place.
    if (waitpid(pid, &status, WNOHANG) != pid)
        return;
    notifier.reset();
    close(pidFd);
    pidFd = -1;
    pid = -1;
    // Exit code 3 is reported through ended(true) alone; exit code 1, say, prints a line and gives
    // ended(false).
    const bool behindLock = WIFEXITED(status) && WEXITSTATUS(status) == LockedExitCode;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && !behindLock)
        std::fprintf(stderr, "orrery-watch: the saver ended with exit code %d\n", WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        std::fprintf(stderr, "orrery-watch: the saver was ended by signal %d\n", WTERMSIG(status));
    Q_EMIT ended(behindLock);
}
