"""An X server of its own for a Python tool, started as scripts/lib/private-display.sh starts one
for a shell script: through scripts/private-xvfb, which picks a display number no other test's
server holds or is still giving up.

    server, display = private_display.start(["-screen", "0", "1280x800x24", "-nolisten", "tcp"], log_path)

The caller ends the server (server.terminate(); server.wait()).
"""

import os
import select
import subprocess
import time

HELPER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "private-xvfb")


def start(options, log_path, timeout=60, new_session=False):
    """Starts the server with OPTIONS, its output in LOG_PATH, and waits until it takes clients.
    Returns (Popen, ":N"); raises RuntimeError with the log when it does not come up in time.
    new_session: the server outlives the caller's process group (a test session's server that
    later commands end by its PID)."""
    read_end, write_end = os.pipe()
    with open(log_path, "w") as log:
        server = subprocess.Popen([HELPER] + list(options) + ["-displayfd", str(write_end)],
                                  pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                  start_new_session=new_session)
    os.close(write_end)
    # The server writes its number once it takes clients; the pipe ends without it if it fails.
    text = b""
    deadline = time.monotonic() + timeout
    with os.fdopen(read_end, "rb") as pipe:
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([pipe], [], [], left)[0]:
                break
            chunk = os.read(pipe.fileno(), 64)
            if not chunk:
                break
            text += chunk
    number = text.strip().decode()
    if not number.isdigit():
        server.kill()
        server.wait()
        with open(log_path) as log:
            raise RuntimeError("the X server did not come up (it ended, or took over %d s); it printed: %s"
                               % (timeout, log.read()))
    return server, ":" + number
