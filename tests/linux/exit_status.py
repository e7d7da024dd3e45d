#!/usr/bin/env python3
"""Runs a command as its child and says how it ended, as a host waiting for it sees it:
    exit_status.py COMMAND...
prints the child's PID on the first line at once, and when the child has ended "signal NAME" (it
was killed by signal NAME: WIFSIGNALED) or "exit CODE" on the second. A shell's $? cannot tell
these apart: it gives 143 for both exit(143) and a death by SIGTERM."""
import os
import signal
import sys

pid = os.fork()
if pid == 0:
    try:
        os.execvp(sys.argv[1], sys.argv[1:])
    finally:
        os._exit(127)
print(pid, flush=True)
_, status = os.waitpid(pid, 0)
if os.WIFSIGNALED(status):
    print("signal", signal.Signals(os.WTERMSIG(status)).name[3:], flush=True)
else:
    print("exit", os.WEXITSTATUS(status), flush=True)
