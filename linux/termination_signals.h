#ifndef ORRERY_LINUX_TERMINATION_SIGNALS_H
#define ORRERY_LINUX_TERMINATION_SIGNALS_H

// SIGTERM and SIGINT, the way a host (XScreenSaver, a shell) ends the saver. The handler only
// writes a byte to a pipe; the event loop waits on readFd() and, when received() says so, returns
// after freeing what it holds (windows, shared memory). Once the saver has returned, main calls
// raiseReceived(), so that the process ends as the signal would have ended it. One instance per
// process, living while the saver runs:
//     int status = runSaver(options);  // its loop owns a TerminationSignals
//     TerminationSignals::raiseReceived();
//     return status;
class TerminationSignals
{
public:
    TerminationSignals();
    ~TerminationSignals();  // restores the previous handlers and closes the pipe
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    int readFd() const;
    bool received() const;

    // When a signal came while an instance lived, raises it again with its default action, so
    // that a parent's waitpid sees WIFSIGNALED with that signal; returns when none came.
    static void raiseReceived();
};

#endif
