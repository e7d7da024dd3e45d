#include "termination_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = { -1, -1 };
volatile std::sig_atomic_t signalled = 0;
struct sigaction previousTerm, previousInt;

extern "C" void onTerminationSignal(int)
{
    int savedErrno = errno;
    signalled = 1;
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
