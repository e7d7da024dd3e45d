#ifndef ORRERY_LINUX_TERMINATION_SIGNALS_H
#define ORRERY_LINUX_TERMINATION_SIGNALS_H

// SIGTERM and SIGINT, the way a host (XScreenSaver, a shell) ends the saver. The handler only
// writes a byte to a pipe; the event loop waits on readFd() and ends cleanly, with its GL context
// released, when received() says so. One instance per process.
class TerminationSignals
{
public:
    TerminationSignals();
    ~TerminationSignals();  // restores the previous handlers and closes the pipe
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    int readFd() const;
    bool received() const;
};

#endif
