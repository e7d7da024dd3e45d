#!/usr/bin/env python3
"""gnome_session_client.py: a client of a GNOME session's bus that the watcher's tests drive, one
command a line on standard input, each answered with "done" on standard output once done:
    key CODE         presses and releases the evdev key CODE (30 is A)
    type WORD        types WORD, lowercase letters, and Return
    move DX DY       moves the pointer by DX, DY pixels
    inhibit          takes org.freedesktop.ScreenSaver.Inhibit, as a video player does
    uninhibit        lets it go
Input goes through mutter's org.gnome.Mutter.RemoteDesktop, in one session kept for the client's
life: its virtual devices appear with their first event, which a client already running would
miss, so a Shift and a zero move are sent first, and "ready" follows them."""

import sys

import dbus

DESKTOP = "org.gnome.Mutter.RemoteDesktop"
# The evdev codes of the letters, on a US keyboard.
LETTERS = dict(zip("qwertyuiop", range(16, 26))) | dict(zip("asdfghjkl", range(30, 39))) | \
    dict(zip("zxcvbnm", range(44, 51)))
RETURN = 28


def main():
    bus = dbus.SessionBus()
    desktop = bus.get_object(DESKTOP, "/org/gnome/Mutter/RemoteDesktop")
    path = desktop.CreateSession(dbus_interface=DESKTOP)
    session = dbus.Interface(bus.get_object(DESKTOP, path), DESKTOP + ".Session")
    session.Start()

    def key(code):
        session.NotifyKeyboardKeycode(dbus.UInt32(code), True)
        session.NotifyKeyboardKeycode(dbus.UInt32(code), False)

    def move(dx, dy):
        session.NotifyPointerMotionRelative(dbus.Double(dx), dbus.Double(dy))

    key(42)
    move(0, 0)
    print("ready", flush=True)
    saver = cookie = None
    for line in sys.stdin:
        words = line.split()
        if words[0] == "key":
            key(int(words[1]))
        elif words[0] == "type":
            for letter in words[1]:
                key(LETTERS[letter])
            key(RETURN)
        elif words[0] == "move":
            move(float(words[1]), float(words[2]))
        elif words[0] == "inhibit":
            saver = bus.get_object("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver")
            cookie = saver.Inhibit("orrery-test", "a test holds the session awake",
                                   dbus_interface="org.freedesktop.ScreenSaver")
        elif words[0] == "uninhibit":
            saver.UnInhibit(cookie, dbus_interface="org.freedesktop.ScreenSaver")
        print("done", flush=True)


if __name__ == "__main__":
    main()
