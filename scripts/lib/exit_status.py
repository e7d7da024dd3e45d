#!/usr/bin/env python3
"""exit_status.py NAME COMMAND...: runs COMMAND with its output in NAME.out and NAME.err, writes its PID to
NAME.pid, and how it ended to NAME.status: "exit N", or "signal N" when a signal killed it, which
a shell's $? cannot tell from an exit with 128 + N. For a program started where its parent is out
of reach, such as a compositor's child (scripts/lib/private-wayland.sh)."""

import os
import subprocess
import sys


def write(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text + "\n")
    os.rename(path + ".tmp", path)


def main():
    name, command = sys.argv[1], sys.argv[2:]
    with open(name + ".out", "w") as out, open(name + ".err", "w") as err:
        child = subprocess.Popen(command, stdout=out, stderr=err)
    write(name + ".pid", str(child.pid))
    code = child.wait()
    write(name + ".status", "signal %d" % -code if code < 0 else "exit %d" % code)


if __name__ == "__main__":
    main()
