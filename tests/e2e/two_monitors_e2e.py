#!/usr/bin/env python3
"""End-to-end tests of orrery.scr under Wine on two monitors of different sizes.

    two_monitors_e2e.py --list-cases
    two_monitors_e2e.py OPTIONS session-start | session-stop | CASE

On one monitor the virtual screen and the primary monitor are the same rectangle, so only two
monitors tell a saver that covers the virtual screen from one that covers the primary monitor.
Xvfb's screens all sit at 0,0 and Wine sees one monitor there; this session runs Xorg with the
dummy video driver instead, its two outputs placed with xrandr: the primary and, left of it, a
smaller one, which gives the virtual screen a negative origin. The prefix, the probe, the saver
runs and the screenshots are saver_e2e.py's.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # importing saver_e2e leaves no cache in the source tree
import saver_e2e  # noqa: E402
from saver_e2e import Checks, Saver, Session, Shot, find_saver, probe, wait_until, xdotool  # noqa: E402

# Rectangles as left, top, right, bottom in Windows' coordinates: the primary monitor's top left
# corner is 0,0, so the monitor left of it has negative x.
PRIMARY = (0, 0, 1280, 800)
SECONDARY = (-1024, 0, 0, 768)
VIRTUAL = (-1024, 0, 1280, 800)
XRANDR_LAYOUT = ['--output', 'DUMMY0', '--mode', '1280x800', '--primary',
                 '--output', 'DUMMY1', '--mode', '1024x768', '--left-of', 'DUMMY0']
XRANDR_OUTPUTS = ['DUMMY0 connected primary 1280x800+1024+0', 'DUMMY1 connected 1024x768+0+0']

# The dummy driver's outputs get their modes from xrandr; the frame buffer only has to hold them.
XORG_CONFIG = """\
# None of the machine's input devices: the tests' input comes through XTEST (xdotool).
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2560 1024
    EndSubSection
EndSection
"""

# Wine 10 (Debian 13) differs from Windows, and from Wine 8, in what the X server shows of a
# window that covers the virtual screen: it gives it an X window on the primary monitor only, since
# win32u's map_window_rects_virt_to_raw makes a visible rectangle that covers a monitor exactly that
# monitor. The secondary then shows the root window, and the X server gives a pointer there to no
# Wine window. Measured here: the saver's window -1024,0,1280,800 under both; its X window
# 2304x800+0+0 under Wine 8.0, 1280x800+1024+0 under Wine 10.0. No Wine setting changes it.
# Under such a Wine the cases check what the saver does through the system (its window, the
# system's hit test, SendInput on the secondary), the picture on the primary, and that the X window
# is the primary monitor, so that a Wine that covers both again fails here and the exception goes.
def wine_shows_only_primary():
    version = subprocess.run(['wine', '--version'], capture_output=True, text=True).stdout
    match = re.match(r'wine-(\d+)', version)
    return bool(match) and int(match.group(1)) >= 10


CASES = {}


def case(function):
    CASES[function.__name__] = function
    return function


def on_root(rect):
    """A rectangle in Windows' coordinates as pixels of the X root window, which starts at the
    virtual screen's top left corner."""
    return (rect[0] - VIRTUAL[0], rect[1] - VIRTUAL[1], rect[2] - VIRTUAL[0], rect[3] - VIRTUAL[1])


def middle(rect):
    """A rectangle's centre, in Windows' coordinates."""
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def root_point(point):
    """A point in Windows' coordinates as a pixel of the X root window."""
    return point[0] - VIRTUAL[0], point[1] - VIRTUAL[1]


def centre(rect):
    return root_point(middle(rect))


def text(rect):
    return '%d,%d,%d,%d' % rect


def x_geometry(rect):
    """A rectangle in Windows' coordinates as xwininfo gives an X window's place: WxH+X+Y."""
    x0, y0, x1, y1 = on_root(rect)
    return '%dx%d+%d+%d' % (x1 - x0, y1 - y0, x0, y0)


def saver_x_window(session):
    """Where the X server has the saver's top-level window, as xwininfo gives it."""
    tree = subprocess.run(['xwininfo', '-root', '-tree'], env=session.env(), capture_output=True, text=True,
                          timeout=30).stdout
    match = re.search(r'"Screen Saver": \("orrery\.scr" "orrery\.scr"\)\s+(\d+x\d+\+-?\d+\+-?\d+)', tree)
    return match.group(1) if match else None


# ---------------------------------------------------------------------------------------------
# Session: Xorg with two outputs, prefix, wineserver


def session_start(options):
    session = Session(options)
    if session.state:
        session_stop(options)
        session = Session(options)
    os.makedirs(options.session, exist_ok=True)
    if not shutil.which('Xorg') or not shutil.which('xrandr'):
        print('Xorg or xrandr missing: scripts/install-deps --windows installs them')
        return 1

    # The configuration and the log live in a folder of this session's own, made by mkdtemp.
    work = tempfile.mkdtemp(prefix='orrery-two-monitors-')
    config = os.path.join(work, 'xorg.conf')
    log = os.path.join(work, 'xorg.log')
    with open(os.open(config, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600), 'w') as f:
        f.write(XORG_CONFIG)

    # A display number no other test's server holds (scripts/private-xvfb). -sharevts -novtswitch:
    # Xorg stays on the machine's active console instead of switching it to a free one.
    try:
        server, display = saver_e2e.private_display.start(
            ['--server', 'Xorg', '-config', config, '-logfile', log, '-nolisten', 'tcp', '-sharevts', '-novtswitch'],
            os.path.join(work, 'xorg.out'), new_session=True)
    except RuntimeError as error:
        session.state = {'work': work, 'prefix': os.path.join(options.session, 'prefix')}
        session.save()
        print('Xorg did not start: %s; its log:' % error)
        print(open(log).read() if os.path.exists(log) else '(none)')
        return 1
    session.state = {'display': display, 'xorg': server.pid, 'work': work,
                     'prefix': os.path.join(options.session, 'prefix')}
    session.save()

    env = session.env()
    for arguments in [['--addmode', 'DUMMY1', '1024x768'], XRANDR_LAYOUT]:
        placed = subprocess.run(['xrandr', *arguments], env=env, capture_output=True, text=True, timeout=30)
        if placed.returncode != 0:
            print('xrandr %s failed: %s' % (' '.join(arguments), placed.stderr.strip()))
            return 1
    # The dummy driver marks an output connected when a client has the server probe the outputs;
    # Wine asks for the state without a probe and would see DUMMY1 as it was at the start.
    query = subprocess.run(['xrandr', '--query'], env=env, capture_output=True, text=True, timeout=30).stdout
    if not all(line in query for line in XRANDR_OUTPUTS):
        print('xrandr did not place the outputs:\n' + query)
        return 1

    # Wine reads the monitors when its prefix starts, so after xrandr has placed them.
    saver_e2e.prepare_prefix(session)
    monitors = probe(session, 'monitors')
    print('session on %s (Xorg log %s), prefix %s; Wine reports %s' %
          (session.display, log, session.prefix, monitors))
    if monitors.get('monitors') != '2':
        print('Wine does not see two monitors: 32-bit Wine needs libxrandr2:i386 and libxinerama1:i386')
        return 1
    return 0


def session_stop(options):
    session = Session(options)
    if not session.state:
        return 0
    if os.path.isdir(session.state.get('prefix', '')):
        subprocess.run(['wineserver', '-k'], env=session.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    pid = session.state.get('xorg')
    if pid and process_named(pid, b'Xorg'):
        os.kill(pid, signal.SIGTERM)
        if not wait_until(lambda: not process_named(pid, b'Xorg'), 10, interval=0.1):
            os.kill(pid, signal.SIGKILL)
    if os.path.isdir(session.state.get('prefix', '')):
        shutil.rmtree(session.prefix, ignore_errors=True)
    if os.path.isdir(session.state.get('work', '')):
        shutil.rmtree(session.state['work'], ignore_errors=True)
    os.remove(session.file)
    return 0


def process_named(pid, name):
    try:
        with open('/proc/%d/cmdline' % pid, 'rb') as f:
            return name in f.read()
    except OSError:
        return False


# ---------------------------------------------------------------------------------------------
# The picture on one monitor


def area_counts(masks, width, area):
    """How many pixels of each mask lie in area (root pixels)."""
    x0, y0, x1, y1 = area
    return [sum(mask[y * width + x0:y * width + x1].count(1) for y in range(y0, y1)) for mask in masks]


class MonitorPicture:
    """What one screenshot shows on one monitor: white pixels, black ground, the pixels themselves."""

    def __init__(self, shot, rect):
        self.area = on_root(rect)
        x0, y0, x1, y1 = self.area
        white, black = area_counts([shot.mask(230), shot.mask(0, 20)], shot.width, self.area)
        self.white = white
        self.black_fraction = black / float((x1 - x0) * (y1 - y0))
        self.pixels = b''.join(shot.pixels[(y * shot.width + x0) * 3:(y * shot.width + x1) * 3] for y in range(y0, y1))

    def drawn(self):
        # At least a dot's 3 x 3 white pixels, on a ground that is mostly black.
        return self.white >= 9 and self.black_fraction > 0.8


def pictures(session):
    shot = Shot(session)
    return [MonitorPicture(shot, rect) for rect in (PRIMARY, SECONDARY)]


def start_saver(session, pointer_on):
    xdotool(session, 'mousemove', *(str(v) for v in centre(pointer_on)))
    # Alive for longer than a case waits, so that what a case sees when a wait fails is the saver's.
    saver = Saver(session, ' /s', wait_ms=150000)
    return saver, find_saver(session)


# ---------------------------------------------------------------------------------------------
# Cases


@case
def two_monitors_window(session):
    """Wine reports both monitors where xrandr put them; the saver window covers the virtual
    screen that spans them, its negative origin included."""
    checks = Checks()
    monitors = probe(session, 'monitors')
    checks.check(monitors.get('monitors') == '2' and monitors.get('monitor0') == text(PRIMARY) and
                 monitors.get('monitor1') == text(SECONDARY),
                 'two monitors, the primary at %s and a smaller one at %s' % (text(PRIMARY), text(SECONDARY)),
                 str(monitors))
    saver, found = start_saver(session, PRIMARY)
    if checks.check(found is not None, 'saver window'):
        checks.check(found['virtual'] == '%d,%d,%d,%d' % (VIRTUAL[0], VIRTUAL[1], VIRTUAL[2] - VIRTUAL[0],
                                                          VIRTUAL[3] - VIRTUAL[1]),
                     'the virtual screen spans both', found['virtual'])
        checks.check(found['rect'] == text(VIRTUAL), 'the window is the virtual screen %s' % text(VIRTUAL),
                     'rect %s' % found['rect'])
        for name, rect in (('primary', PRIMARY), ('secondary', SECONDARY)):
            checks.check(probe(session, 'at', *(str(v) for v in middle(rect))).get('saver') == '1',
                         'the system finds the saver at the centre of the %s monitor' % name)
        shown = PRIMARY if wine_shows_only_primary() else VIRTUAL
        checks.check(saver_x_window(session) == x_geometry(shown),
                     'its X window is %s (%s)' % (x_geometry(shown), 'only the primary monitor, as Wine 10 has it'
                                                  if shown == PRIMARY else 'the virtual screen'),
                     'xwininfo: %s' % saver_x_window(session))
    saver.end()
    checks.check(saver.process.returncode == 0, 'exit code 0')
    return checks.result()


@case
def two_monitors_picture(session):
    """White on black on each monitor the X server shows the saver on, and on each it moves from
    frame to frame."""
    checks = Checks()
    # Under Wine 10 the X server shows the saver on the primary monitor only (see above).
    names = ('primary',) if wine_shows_only_primary() else ('primary', 'secondary')
    saver, found = start_saver(session, PRIMARY)
    checks.check(found is not None, 'saver window')
    shown = lambda: pictures(session)[:len(names)]
    checks.check(wait_until(lambda: all(p.drawn() for p in shown()), 30, interval=0.2),
                 'a frame on the %s' % ' and '.join(names))
    first = shown()
    # Two shots 0.3 s apart differ where frames come; a second shot once they differ on each.
    changed = wait_until(lambda: all(a.pixels != b.pixels for a, b in zip(first, shown())), 30, interval=0.3)
    for name, picture in zip(names, first):
        checks.check(picture.black_fraction > 0.8, '%s: black ground' % name,
                     '%.2f black in %s' % (picture.black_fraction, picture.area))
        checks.check(picture.white >= 9, '%s: white pixels' % name, '%d in %s' % (picture.white, picture.area))
    checks.check(changed, 'the picture moves on the %s' % ' and '.join(names))
    checks.check(saver.running(), 'still running while nothing moves')
    saver.end()
    return checks.result()


# What ends the saver, done on the monitor left of the primary, where the pointer starts: through
# the X server as a user's mouse and keyboard (xdotool), and through the system (SendInput).
MOVED_TO = (middle(SECONDARY)[0] - 200, middle(SECONDARY)[1] - 100)
SECONDARY_INPUT = [
    ('move', lambda session: xdotool(session, 'mousemove', *(str(v) for v in root_point(MOVED_TO)))),
    ('click', lambda session: xdotool(session, 'click', '1')),
    ('key', lambda session: xdotool(session, 'key', 'space')),
    ('SendInput move', lambda session: probe(session, 'move', *(str(v) for v in MOVED_TO))),
    ('SendInput click', lambda session: probe(session, 'click', *(str(v) for v in middle(SECONDARY)))),
]
# Under Wine 10 the X server gives a pointer over the secondary monitor to no Wine window (see above).
X_POINTER_INPUT = {'move', 'click'}


@case
def two_monitors_closes_on_input(session):
    """A move, a click or a key on the secondary monitor ends the saver with 0."""
    checks = Checks()
    only_primary = wine_shows_only_primary()
    for name, act in SECONDARY_INPUT:
        if only_primary and name in X_POINTER_INPUT:
            print('not under Wine 10: %s through the X server on the secondary monitor, where it has no '
                  'Wine window (SendInput below does it through the system)' % name)
            continue
        saver, found = start_saver(session, SECONDARY)
        checks.check(found is not None, '%s: saver window' % name)
        where, index = ('primary', 0) if only_primary else ('secondary', 1)
        drawn = wait_until(lambda: pictures(session)[index].drawn(), 30, interval=0.2)
        checks.check(drawn, '%s: it draws on the %s monitor' % (name, where))
        checks.check(saver.running(), '%s: running until then' % name)
        act(session)
        code = saver.wait(15)
        checks.check(code == 0, '%s on the secondary monitor ends it with 0' % name, 'got %s' % code)
        saver.end()
    return checks.result()


# ---------------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--list-cases', action='store_true')
    for option in ['saver', 'probe', 'harness-state', 'session']:
        parser.add_argument('--' + option)
    parser.add_argument('what', nargs='?')
    options = parser.parse_args()
    # Xorg with a configuration file of our own and no console of its own starts only as root.
    if not options.list_cases and os.geteuid() != 0 and options.what != 'session-stop':
        print('the two-monitor X server (Xorg, dummy driver) needs root: skipped')
        return 77
    return saver_e2e.run(options, CASES, session_start, session_stop, 'two-monitor')

if __name__ == '__main__':
    sys.exit(main())
