#!/usr/bin/env python3
"""kwin_screenshot.py FILE.png: KWin's whole workspace as a PNG, through
org.kde.KWin.ScreenShot2.CaptureWorkspace, which writes raw pixels into a pipe (KWin allows it
with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 in its environment)."""

import os
import subprocess
import sys

import dbus


def main():
    read_end, write_end = os.pipe()
    bus = dbus.SessionBus()
    shooter = bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2")
    results = shooter.CaptureWorkspace(dbus.Dictionary({}, signature="sv"), dbus.types.UnixFd(write_end), dbus_interface="org.kde.KWin.ScreenShot2")
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        pixels = pipe.read()
    width, height, stride = int(results["width"]), int(results["height"]), int(results["stride"])
    rows = b"".join(pixels[y * stride:y * stride + width * 4] for y in range(height))
    # QImage's Format_RGB32 and ARGB32 are B, G, R, A in memory on this machine.
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-", "-alpha", "off", sys.argv[1]],
                   input=rows, check=True)


if __name__ == "__main__":
    main()
