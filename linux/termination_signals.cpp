#include "termination_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

int pipeFds[2] = { -1, -1 };
volatile std::sig_atomic_t signalled = 0;  // the signal's number
struct sigaction previousTerm, previousInt;

extern "C" void onTerminationSignal(int signal)
{
    int savedErrno = errno;
    signalled = signal;
    char byte = 1;
    if (pipeFds[1] >= 0)
        (void)!write(pipeFds[1], &byte, 1);  // full pipe: the flag above still says it
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    signalled = 0;
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        pipeFds[0] = pipeFds[1] = -1;

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
}

TerminationSignals::~TerminationSignals()
{
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    for (int &fd : pipeFds) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

int TerminationSignals::readFd() const
{
    return pipeFds[0];
}

bool TerminationSignals::received() const
{
    return signalled != 0;
}

void TerminationSignals::raiseReceived()
{
    const int number = signalled;
    if (number == 0)
        return;
    std::fflush(nullptr);
    // Ending by a signal skips the leak check a sanitised build makes at exit.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    // The default, not the handler found at start: a shell starts background jobs with SIGINT
    // ignored, and the saver ends on it all the same.
    std::signal(number, SIG_DFL);
    std::raise(number);
}
