#!/usr/bin/env python3
"""End-to-end tests of orrery.scr under Wine, driven from the Linux side.

    saver_e2e.py --list-cases
    saver_e2e.py OPTIONS session-start | session-stop | CASE

session-start makes what every case shares: an Xvfb display, a Wine prefix copied from the
harness's (or made afresh), the module doubles in its system folder and a persistent wineserver.
session-stop ends them again, each by the process id it was started with. A case prints what it
checks and exits 0 when everything held, 1 otherwise.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # importing the display helper leaves no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'lib'))
import private_display  # noqa: E402  (found through the line above)

SCREEN = (1280, 800)
EXIT_MINUS_ONE = 255          # -1 as Linux sees a Windows exit code
FAULT_EXIT = 0xAB             # low byte of the fault saver's exception code

CASES = {}


def case(function):
    CASES[function.__name__] = function
    return function


# ---------------------------------------------------------------------------------------------
# Session: display, prefix, wineserver


class Session:
    def __init__(self, options):
        self.options = options
        self.dir = options.session
        self.file = os.path.join(self.dir, 'session.json')
        self.state = {}
        if os.path.exists(self.file):
            with open(self.file) as f:
                self.state = json.load(f)

    @property
    def prefix(self):
        return self.state['prefix']

    @property
    def display(self):
        return self.state['display']

    def env(self, **extra):
        env = dict(os.environ)
        env.update(WINEPREFIX=self.prefix, WINEARCH='win32', WINEDEBUG='-all',
                   WINEDLLOVERRIDES='mscoree,mshtml=', DISPLAY=self.display)
        env.update(extra)
        return env

    def wine(self, *arguments, timeout=60, **extra):
        # No pipes: the services Wine starts would inherit and hold them open.
        return subprocess.run(['wine', *arguments], env=self.env(**extra), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=timeout)

    def reg_add(self, key, name, value, kind='REG_SZ'):
        self.wine('reg', 'add', key, '/v', name, '/t', kind, '/d', str(value), '/f')

    def reg_delete(self, key, name):
        self.wine('reg', 'delete', key, '/v', name, '/f')

    def system32(self):
        return os.path.join(self.prefix, 'drive_c', 'windows', 'system32')

    def save(self):
        os.makedirs(self.dir, exist_ok=True)
        with open(self.file, 'w') as f:
            json.dump(self.state, f)


def harness_prefix(state_dir):
    """A ready prefix to copy: the harness's cached template, else the running harness's prefix."""
    harness = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'wine', 'harness')
    if os.path.exists(harness):
        made = subprocess.run([harness, 'template'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, text=True, timeout=170)
        lines = made.stdout.strip().splitlines()
        if made.returncode == 0 and lines and os.path.isdir(os.path.join(lines[-1], 'drive_c')):
            return lines[-1]
    env_file = os.path.join(state_dir, 'env')
    if not os.path.exists(env_file):
        return None
    with open(env_file) as f:
        for line in f:
            line = line.strip()
            if line.startswith('export '):
                line = line[len('export '):]
            if line.startswith('WINEPREFIX='):
                path = line.split('=', 1)[1].strip().strip('"\'')
                if os.path.isdir(os.path.join(path, 'drive_c')):
                    return path
    return None


def session_start(options):
    session = Session(options)
    if session.state:
        session_stop(options)
        session = Session(options)
    os.makedirs(options.session, exist_ok=True)

    # A display number no other test's server holds or is still giving up (scripts/private-xvfb).
    try:
        xvfb, display = private_display.start(['-screen', '0', '%dx%dx24' % SCREEN, '-nolisten', 'tcp'],
                                              os.path.join(options.session, 'xvfb.log'), new_session=True)
    except RuntimeError as error:
        print('Xvfb did not start: %s' % error)
        return 1
    session.state = {'display': display, 'xvfb': xvfb.pid,
                     'prefix': os.path.join(options.session, 'prefix')}
    session.save()

    prepare_prefix(session)
    shutil.copy(options.password_cpl, os.path.join(session.system32(), 'PASSWORD.CPL'))
    # Only the tests that ask for it (WINEDLLOVERRIDES mpr=n) load this one instead of Wine's.
    shutil.copy(options.mpr, os.path.join(session.system32(), 'mpr.dll'))
    print('session on %s, prefix %s' % (session.display, session.prefix))
    return 0


def prepare_prefix(session):
    """The session's prefix, copied from the harness's, with a persistent wineserver on its display."""
    if os.path.exists(session.prefix):
        shutil.rmtree(session.prefix)
    template = harness_prefix(session.options.harness_state)
    if template:
        subprocess.run(['cp', '-a', template, session.prefix], check=True, stdout=subprocess.DEVNULL)
    else:
        print('no harness prefix found; making one')
        os.makedirs(session.prefix)
        subprocess.run(['wineboot', '-i'], env=session.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=170)
        subprocess.run(['wineserver', '-w'], env=session.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
    # Persistent, so that every run does not start and stop the server and Wine's services. It
    # must not inherit ctest's output pipe, or ctest waits for it to end.
    subprocess.run(['wineserver', '-p'], env=session.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.wine('wineboot', timeout=120)
    session.reg_add(r'HKCU\Software\Wine\X11 Driver', 'Managed', 'N')
    session.reg_add(r'HKCU\Software\Wine\WineDbg', 'ShowCrashDialog', 0, 'REG_DWORD')
    # The harness's just-in-time debugger, which ends a program with its exception's code as
    # Windows does (scripts/wine/harness says why).
    session.reg_add(r'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug', 'Debugger',
                    'winedbg --command kill %ld %ld')


def session_stop(options):
    session = Session(options)
    if not session.state:
        return 0
    if os.path.isdir(session.state.get('prefix', '')):
        subprocess.run(['wineserver', '-k'], env=session.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    pid = session.state.get('xvfb')
    if pid:
        try:
            with open('/proc/%d/cmdline' % pid, 'rb') as f:
                if b'Xvfb' in f.read():
                    os.kill(pid, signal.SIGTERM)
        except (OSError, ProcessLookupError):
            pass
    if os.path.isdir(session.state.get('prefix', '')):
        shutil.rmtree(session.prefix, ignore_errors=True)
    os.remove(session.file)
    return 0


# ---------------------------------------------------------------------------------------------
# Checks


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, passed, name, details=''):
        print('%s %s%s' % ('ok' if passed else 'FAIL', name, (': ' + details) if details and not passed else ''))
        sys.stdout.flush()
        if not passed:
            self.failures.append(name)
        return passed

    def result(self):
        if self.failures:
            print('%d failed: %s' % (len(self.failures), ', '.join(self.failures)))
            return 1
        return 0


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def parse_keys(text):
    values = {}
    for line in text.splitlines():
        if '=' in line:
            key, value = line.split('=', 1)
            values[key.strip()] = value.strip()
    return values


class Saver:
    """One run of a saver program started through the probe with an exact command line."""

    def __init__(self, session, tail, program=None, wait_ms=60000, quoted=False, **env):
        program = program or session.options.saver
        name = windows_path(program)
        head = '"%s"' % name if quoted else name
        self.session = session
        self.process = subprocess.Popen(
            ['wine', session.options.probe, 'launch', str(wait_ms)],
            env=session.env(ORRERY_E2E_COMMAND_LINE=head + tail, **env),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # Read as it comes, so that a case can wait for a note instead of guessing how long it takes.
        self.notes = []
        self.reader = threading.Thread(target=self._read_notes, daemon=True)
        self.reader.start()

    def _read_notes(self):
        for line in self.process.stderr:
            self.notes.append(line)

    def wait(self, timeout):
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        return self.process.returncode

    def running(self):
        return self.process.poll() is None

    def wait_for_note(self, text, timeout=30):
        """True once the program has printed text on stderr."""
        return wait_until(lambda: any(text in line for line in self.notes), timeout)

    def stderr(self):
        """What the program printed on stderr; all of it once the program has ended."""
        if not self.running():
            self.reader.join(10)
        return ''.join(self.notes)

    def end(self):
        if self.running():
            probe(self.session, 'close')
            if self.wait(5) is None:
                self.process.kill()
                self.process.wait()


def wait_until(condition, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        if condition():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(interval)


def probe(session, *arguments):
    result = subprocess.run(['wine', session.options.probe, *arguments], env=session.env(),
                            capture_output=True, text=True, timeout=60)
    values = parse_keys(result.stdout)
    values['exit'] = result.returncode
    return values


def find_saver(session, wait_ms=15000):
    values = probe(session, 'find', str(wait_ms))
    return values if values['exit'] == 0 else None


def xdotool(session, *arguments):
    subprocess.run(['xdotool', *arguments], env=session.env(), capture_output=True, timeout=30)


def pointer_to_centre(session):
    xdotool(session, 'mousemove', str(SCREEN[0] // 2), str(SCREEN[1] // 2))


# ---------------------------------------------------------------------------------------------
# Screenshots


class Shot:
    def __init__(self, session):
        data = subprocess.run(['import', '-display', session.display, '-window', 'root', '-depth', '8', 'ppm:-'],
                              capture_output=True, timeout=60, check=True).stdout
        # P6 <width> <height> <maximum> then the pixels
        fields = []
        at = 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        self.width, self.height = int(fields[1]), int(fields[2])
        if int(fields[3]) != 255:
            raise RuntimeError('expected 8-bit samples, got maximum %s' % fields[3])
        self.pixels = data[at + 1:at + 1 + self.width * self.height * 3]

    def save(self, path):
        with open(path, 'wb') as f:
            f.write(b'P6 %d %d 255\n' % (self.width, self.height) + self.pixels)

    def mask(self, low, high=255):
        """1 for every pixel whose three channels all lie in [low, high], else 0."""
        table = bytes(1 if low <= value <= high else 0 for value in range(256))
        n = self.width * self.height
        combined = (int.from_bytes(self.pixels[0::3].translate(table), 'big') &
                    int.from_bytes(self.pixels[1::3].translate(table), 'big') &
                    int.from_bytes(self.pixels[2::3].translate(table), 'big'))
        return combined.to_bytes(n, 'big')


def positions(mask):
    at = mask.find(1)
    while at >= 0:
        yield at
        at = mask.find(1, at + 1)


def count_dots(shot, region=None):
    """3 x 3 white squares with no white pixel in the ring of 16 around them."""
    white = shot.mask(230)
    w, h = shot.width, shot.height
    x0, y0, x1, y1 = region or (0, 0, w, h)
    dots = 0
    for at in positions(white):
        x, y = at % w, at // w
        if not (x0 + 1 <= x < x1 - 4 and y0 + 1 <= y < y1 - 4):
            continue
        if not all(white[(y + j) * w + x + i] for j in range(3) for i in range(3)):
            continue
        ring = [(i, -1) for i in range(-1, 4)] + [(i, 3) for i in range(-1, 4)] + \
               [(-1, j) for j in range(3)] + [(3, j) for j in range(3)]
        if not any(white[(y + j) * w + x + i] for i, j in ring):
            dots += 1
    return dots


def count_rings(shot, region=None):
    """Connected lit shapes that look like circle outlines: round bounding box, dark centre."""
    lit = bytearray(shot.mask(90))
    w, h = shot.width, shot.height
    x0, y0, x1, y1 = region or (0, 0, w, h)
    rings = 0
    for start in positions(bytes(lit)):
        if not lit[start]:
            continue
        lit[start] = 0
        stack = [start]
        left = right = start % w
        top = bottom = start // w
        size = 0
        while stack:
            at = stack.pop()
            size += 1
            x, y = at % w, at // w
            left, right, top, bottom = min(left, x), max(right, x), min(top, y), max(bottom, y)
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < w and 0 <= ny < h and lit[ny * w + nx]:
                        lit[ny * w + nx] = 0
                        stack.append(ny * w + nx)
        width, height = right - left + 1, bottom - top + 1
        if not (x0 <= left and right < x1 and y0 <= top and bottom < y1):
            continue
        if 14 <= width <= 120 and abs(width - height) <= 3 and size < width * height / 2:
            centre = ((top + bottom) // 2) * w + (left + right) // 2
            if max(shot.pixels[centre * 3:centre * 3 + 3]) < 90:
                rings += 1
    return rings


def black_fraction(shot):
    return shot.mask(0, 20).count(1) / float(shot.width * shot.height)


def wait_for_first_frame(session, timeout=60):
    """True once the screen shows white on black: the saver's window is up and its loop runs."""
    return wait_until(lambda: count_dots(Shot(session)) >= 3, timeout, interval=0.1)


# ---------------------------------------------------------------------------------------------
# Cases: the command line


FULL_SCREEN_SWITCHES = [
    ('/s', ' /s', False),
    ('-S', ' -S', False),
    ('s', ' s', False),
    ('//s', ' //s', False),
    ('slash blank s', ' / s', False),
    ('/sx', ' /sx', False),
    ('tab before the switch', '\t/s', False),
    ('quoted program name', ' /s', True),
]


@case
def fullscreen_switches(session):
    """Every spelling of the full-screen switch makes the saver window; WM_CLOSE ends it with 0."""
    checks = Checks()
    blank_dir = os.path.join(session.dir, 'dir with blanks')
    os.makedirs(blank_dir, exist_ok=True)
    blank_copy = os.path.join(blank_dir, 'orrery.scr')
    shutil.copy(session.options.saver, blank_copy)
    for name, tail, quoted in FULL_SCREEN_SWITCHES:
        saver = Saver(session, tail, program=blank_copy if quoted else None, quoted=quoted)
        found = find_saver(session)
        checks.check(found is not None, '%s: full-screen window' % name)
        probe(session, 'close')
        code = saver.wait(10)
        checks.check(code == 0, '%s: exit code 0' % name, 'got %s' % code)
        saver.end()
    return checks.result()


IMMEDIATE_SWITCHES = [
    # name, command line after the program name, exit code
    ('/p alone', ' /p', EXIT_MINUS_ONE),
    ('/p 0', ' /p 0', EXIT_MINUS_ONE),
    ('/p:N', ' /p:%desktop%', EXIT_MINUS_ONE),
    ('/p with a handle of no window', ' /p 123456789', EXIT_MINUS_ONE),
    ('/p with a blank-led handle after the colon-less letter', ' /p  -5', EXIT_MINUS_ONE),
    ('/c', ' /c', EXIT_MINUS_ONE),
    ('/c:N', ' /c:%desktop%', EXIT_MINUS_ONE),
    ('/c N', ' /c %desktop%', EXIT_MINUS_ONE),
    ('empty command line', '', EXIT_MINUS_ONE),
    ('blanks only', '  \t ', EXIT_MINUS_ONE),
    ('/x', ' /x', EXIT_MINUS_ONE),
    ('/a outside the Windows 95 family', ' /a', EXIT_MINUS_ONE),
    ('quote at the start of the switches', ' "/s"', EXIT_MINUS_ONE),
]


@case
def immediate_switches(session):
    """Switches that show nothing end at once with their exit code and make no window."""
    checks = Checks()
    log = os.path.join(session.dir, 'immediate.log')
    if os.path.exists(log):
        os.remove(log)
    for name, tail, expected in IMMEDIATE_SWITCHES:
        saver = Saver(session, tail, wait_ms=20000, WINEDLLOVERRIDES='mscoree,mshtml=;mpr=n',
                      ORRERY_E2E_LOG=windows_path(log))
        code = saver.wait(30)
        checks.check(code == expected, '%s: exit code %d' % (name, expected), 'got %s' % code)
        checks.check(probe(session, 'count').get('count') == '0', '%s: no saver window' % name)
    checks.check(not os.path.exists(log), '/a outside the Windows 95 family loads no MPR.DLL',
                 open(log).read() if os.path.exists(log) else '')
    return checks.result()


# ---------------------------------------------------------------------------------------------
# Cases: full screen


@case
def fullscreen_window(session):
    """The topmost saver window covers the virtual screen and keeps its title."""
    checks = Checks()
    saver = Saver(session, ' /s')
    found = find_saver(session)
    if not checks.check(found is not None, 'window of class WindowsScreenSaverClass titled "Screen Saver"'):
        saver.end()
        return checks.result()
    style = int(found['style'], 16)
    exstyle = int(found['exstyle'], 16)
    wanted = 0x80000000 | 0x10000000 | 0x04000000 | 0x02000000  # popup, visible, clip siblings, clip children
    checks.check(style & wanted == wanted, 'popup, visible, clipping style', found['style'])
    checks.check(exstyle & 0x8 == 0x8, 'topmost', found['exstyle'])
    x, y, w, h = (int(v) for v in found['virtual'].split(','))
    checks.check(found['rect'] == '%d,%d,%d,%d' % (x, y, x + w, y + h), 'covers the virtual screen',
                 'rect %s, virtual screen %s' % (found['rect'], found['virtual']))
    checks.check(found['foreground'] == '1', 'is the foreground window')
    text = probe(session, 'settext')
    checks.check(text.get('result') == '0' and text.get('title') == 'Screen Saver', 'WM_SETTEXT keeps the title',
                 str(text))
    saver.end()
    checks.check(saver.process.returncode == 0, 'exit code 0')
    return checks.result()


@case
def fullscreen_picture(session):
    """Black screen, white circle outlines and 3 x 3 white dots, changing from frame to frame."""
    checks = Checks()
    pointer_to_centre(session)
    saver = Saver(session, ' /s')
    found = find_saver(session)
    checks.check(found is not None, 'saver window')
    checks.check(wait_for_first_frame(session), 'a first frame')
    time.sleep(4.0)  # some seconds of animation, so that the dots have spread out
    first = Shot(session)
    time.sleep(0.3)
    second = Shot(session)
    checks.check(saver.running(), 'still running while nothing moves')
    fraction = black_fraction(first)
    checks.check(fraction > 0.8, 'black background', '%.2f black' % fraction)
    rings = count_rings(first)
    checks.check(rings >= 15, 'white circle outlines', '%d found' % rings)
    dots = count_dots(first)
    checks.check(dots >= 3, '3 x 3 white dots', '%d found' % dots)
    checks.check(first.pixels != second.pixels, 'the picture moves')
    saver.end()
    return checks.result()


def run_until_closed(session, action):
    pointer_to_centre(session)
    saver = Saver(session, ' /s')
    found = find_saver(session)
    if found is not None and not wait_for_first_frame(session):
        found = None
    action()
    return saver, found


@case
def fullscreen_closes_on_input(session):
    """A key, a mouse button or 5 pixels of pointer travel end the saver with 0; 4 pixels do not."""
    checks = Checks()
    cx, cy = SCREEN[0] // 2, SCREEN[1] // 2
    for name, arguments in [('key', ['key', 'space']), ('mouse button', ['click', '1']),
                            ('right mouse button', ['click', '3'])]:
        saver, found = run_until_closed(session, lambda: xdotool(session, *arguments))
        checks.check(found is not None, '%s: saver window' % name)
        code = saver.wait(15)
        checks.check(code == 0, '%s: ends with 0' % name, 'got %s' % code)
        saver.end()

    saver, found = run_until_closed(session, lambda: xdotool(session, 'mousemove', str(cx + 3), str(cy + 1)))
    checks.check(found is not None, 'travel: saver window')
    checks.check(saver.wait(1.5) is None, 'travel of 4 pixels does not end it')
    xdotool(session, 'mousemove', str(cx + 4), str(cy + 1))
    code = saver.wait(15)
    checks.check(code == 0, 'travel of 5 pixels from where it started ends it with 0', 'got %s' % code)
    saver.end()
    return checks.result()


@case
def fullscreen_single_instance(session):
    """A second full-screen start brings the first to the front and ends with 0."""
    checks = Checks()
    pointer_to_centre(session)
    first = Saver(session, ' /s')
    found = find_saver(session)
    checks.check(found is not None, 'first saver window')
    second = Saver(session, ' /s')
    code = second.wait(15)
    checks.check(code == 0, 'second start ends with 0', 'got %s' % code)
    checks.check(probe(session, 'count').get('count') == '1', 'still one saver window')
    again = find_saver(session, 1000)
    checks.check(again is not None and again['window'] == found['window'] and again['foreground'] == '1',
                 'the first window is in front')
    checks.check(first.running(), 'the first saver goes on')
    first.end()
    checks.check(first.process.returncode == 0, 'first ends with 0')
    return checks.result()


@case
def fullscreen_system_commands(session):
    """SC_SCREENSAVE and SC_NEXTWINDOW are swallowed; SC_MONITORPOWER closes the saver."""
    checks = Checks()
    pointer_to_centre(session)
    saver = Saver(session, ' /s')
    checks.check(find_saver(session) is not None, 'saver window')
    for name, code in [('SC_SCREENSAVE', 'f140'), ('SC_NEXTWINDOW', 'f040')]:
        result = probe(session, 'syscommand', code)
        checks.check(result.get('result') == '0', '%s returns 0' % name, str(result))
    checks.check(saver.wait(0.5) is None, 'the saver goes on after them')
    probe(session, 'syscommand', 'f170')
    code = saver.wait(15)
    checks.check(code == 0, 'SC_MONITORPOWER ends it with 0', 'got %s' % code)
    saver.end()
    return checks.result()


# ---------------------------------------------------------------------------------------------
# Cases: preview


def run_preview_host(session, switch, *extra):
    host = subprocess.Popen(['wine', session.options.preview_host, windows_path(session.options.saver), switch, *extra],
                            env=session.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = []
    for line in host.stdout:
        lines.append(line.strip())
        print('  preview_host: ' + line.strip())
    host.wait(timeout=60)
    return host.returncode, lines


@case
def preview(session):
    """The preview fills the parent, ignores input, keeps its title, forwards the context menu
    to the parent, and ends with 0 when the parent goes."""
    checks = Checks()
    code, lines = run_preview_host(session, '/p %u')
    for line in lines:
        if line.startswith('ok ') or line.startswith('FAIL '):
            checks.check(line.startswith('ok '), line.split(' ', 1)[1])
    checks.check(code == 0, 'preview host found nothing wrong', 'exit code %s' % code)
    # Wine on Xvfb does not show a child window of another process inside its parent, so the
    # preview's picture cannot be seen from here; the full-screen cases look at the picture.
    return checks.result()


@case
def preview_switches(session):
    """/pN and /l N run the preview like /p N."""
    checks = Checks()
    for switch in ['/p%u', '/l %u', '/L %u', '-P  %u']:
        code, lines = run_preview_host(session, switch, '--placement-only')
        checks.check(code == 0, '%s runs the preview' % switch, '; '.join(l for l in lines if l.startswith('FAIL')))
    return checks.result()


# ---------------------------------------------------------------------------------------------
# Cases: the Windows 95 family


class Win98:
    """Wine reports Windows 98 to the named program while this is in force."""

    def __init__(self, session, program_name, password=None):
        self.session = session
        self.key = r'HKCU\Software\Wine\AppDefaults' + '\\' + program_name
        self.password = password

    def __enter__(self):
        self.session.reg_add(self.key, 'Version', 'win98')
        if self.password is not None:
            self.session.reg_add(r'HKCU\Control Panel\Desktop', 'ScreenSaveUsePassword', self.password, 'REG_DWORD')
        return self

    def __exit__(self, *_):
        self.session.reg_delete(self.key, 'Version')
        if self.password is not None:
            self.session.reg_delete(r'HKCU\Control Panel\Desktop', 'ScreenSaveUsePassword')


def read_log(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [line.strip() for line in f if line.strip()]


def fresh_log(session, name):
    path = os.path.join(session.dir, name)
    if os.path.exists(path):
        os.remove(path)
    return path


@case
def win98_password(session):
    """With the password on, a key asks; a refusal keeps the saver animating, an acceptance ends it."""
    checks = Checks()
    log = fresh_log(session, 'password.log')
    with Win98(session, 'orrery.scr', password=1):
        pointer_to_centre(session)
        saver = Saver(session, ' /s', ORRERY_E2E_LOG=windows_path(log), ORRERY_E2E_PASSWORD_ANSWERS='01')
        checks.check(find_saver(session) is not None, 'saver window')
        checks.check(wait_for_first_frame(session), 'a first frame')
        checks.check(read_log(log) == ['password attach'], 'PASSWORD.CPL loaded at the start', str(read_log(log)))
        xdotool(session, 'key', 'space')
        wait_until(lambda: any(e.startswith('verify 1 ') for e in read_log(log)), 30)
        entries = read_log(log)
        checks.check('verify 1 class=WindowsScreenSaverClass answer=0' in entries,
                     'the key asks for the password, owned by the saver window', str(entries))
        checks.check(saver.running(), 'a refused password keeps the saver')
        first = Shot(session)
        time.sleep(0.3)
        second = Shot(session)
        checks.check(first.pixels != second.pixels, 'and it goes on animating')
        xdotool(session, 'key', 'space')
        code = saver.wait(15)
        checks.check(code == 0, 'an accepted password ends it with 0', 'got %s' % code)
        entries = read_log(log)
        checks.check(entries[-2:] == ['verify 2 class=WindowsScreenSaverClass answer=1', 'password detach free'],
                     'asked once more, then PASSWORD.CPL freed', str(entries))
        saver.end()
    return checks.result()


@case
def win98_without_password(session):
    """On the Windows 95 family with the password off, a key ends the saver without asking."""
    checks = Checks()
    log = fresh_log(session, 'nopassword.log')
    with Win98(session, 'orrery.scr', password=0):
        pointer_to_centre(session)
        saver = Saver(session, ' /s', ORRERY_E2E_LOG=windows_path(log))
        checks.check(find_saver(session) is not None, 'saver window')
        checks.check(wait_for_first_frame(session), 'a first frame')
        xdotool(session, 'key', 'space')
        code = saver.wait(15)
        checks.check(code == 0, 'a key ends it with 0', 'got %s' % code)
        checks.check(read_log(log) == [], 'PASSWORD.CPL never loaded', str(read_log(log)))
        saver.end()
    return checks.result()


@case
def win98_change_password(session):
    """/a calls MPR.DLL's PwdChangePasswordW with "SCRSAVE", the owner and two zeros, and ends with 0."""
    checks = Checks()
    with Win98(session, 'orrery.scr'):
        for name, tail, owner in [('/a N', ' /a %desktop%', 'desktop'), ('/a alone', ' /a', None)]:
            log = fresh_log(session, 'mpr.log')
            saver = Saver(session, tail, wait_ms=20000, WINEDLLOVERRIDES='mscoree,mshtml=;mpr=n',
                          ORRERY_E2E_LOG=windows_path(log))
            code = saver.wait(30)
            checks.check(code == 0, '%s: exit code 0' % name, 'got %s' % code)
            entries = read_log(log)
            calls = [e for e in entries if e.startswith('change ')]
            checks.check(len(calls) == 1 and 'provider=SCRSAVE' in calls[0] and calls[0].endswith('values=0,0'),
                         '%s: one call with SCRSAVE and two zeros' % name, str(entries))
            if owner == 'desktop' and calls:
                desktop = probe(session, 'desktop').get('desktop')
                checks.check(desktop is not None and ('owner=%s ' % desktop) in calls[0],
                             '%s: the named window owns the dialog' % name, '%s, desktop %s' % (calls, desktop))
            checks.check(entries and entries[0] == 'mpr attach' and entries[-1] == 'mpr detach free',
                         '%s: MPR.DLL freed before the end' % name, str(entries))
    return checks.result()


# ---------------------------------------------------------------------------------------------
# Cases: the exception frame


def run_fault_saver(session, answer, timeout=15):
    pointer_to_centre(session)
    saver = Saver(session, ' /s', program=session.options.fault_saver, ORRERY_E2E_FILTER_ANSWER=answer)
    code = saver.wait(timeout)
    return saver, code


@case
def exception_frame(session):
    """An exception escaping the running mode reaches UnhandledExceptionFilter; with
    EXCEPTION_EXECUTE_HANDLER the process ends with -1, after telling the system (on the
    Windows 95 family) that no saver runs; other answers are the platform's."""
    checks = Checks()

    saver, code = run_fault_saver(session, 'execute')
    notes = saver.stderr()
    checks.check(code == EXIT_MINUS_ONE, 'execute: exit code -1', 'got %s' % code)
    checks.check(notes.count('filter e0e2e0ab') == 1, 'execute: the filter decided once', notes)
    checks.check('saver-running' not in notes, 'execute: outside the 95 family nothing is told', notes)

    with Win98(session, 'e2e_fault_saver.exe'):
        saver, code = run_fault_saver(session, 'execute')
        notes = saver.stderr()
        checks.check(code == EXIT_MINUS_ONE, 'execute on the 95 family: exit code -1', 'got %s' % code)
        checks.check(notes.count('saver-running 0') == 1 and 'saver-running 1' not in notes,
                     'execute on the 95 family: the system is told once that no saver runs', notes)

    saver, code = run_fault_saver(session, 'search')
    notes = saver.stderr()
    checks.check(code == FAULT_EXIT, 'search: the platform ends the process with the exception code',
                 'got %s' % code)
    checks.check(notes.count('filter e0e2e0ab') == 1 and 'continued' not in notes,
                 'search: the saver\'s frame let it pass', notes)
    # One that did not end must not be the running saver that the next start finds.
    saver.end()

    pointer_to_centre(session)
    saver = Saver(session, ' /s', program=session.options.fault_saver, ORRERY_E2E_FILTER_ANSWER='continue')
    checks.check(saver.wait_for_note('continued'), 'continue: execution resumed after the exception',
                 saver.stderr())
    checks.check(saver.running(), 'continue: the saver goes on')
    checks.check(wait_for_first_frame(session), 'continue: it still draws')
    xdotool(session, 'key', 'space')
    code = saver.wait(15)
    notes = saver.stderr()
    checks.check(code == 0, 'continue: a key then ends it with 0', 'got %s' % code)
    checks.check('continued e0e2e0ab' in notes, 'continue: the exception resumed where it was raised', notes)
    saver.end()
    return checks.result()


# ---------------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--list-cases', action='store_true')
    for option in ['saver', 'probe', 'preview-host', 'fault-saver', 'password-cpl', 'mpr', 'harness-state',
                   'session']:
        parser.add_argument('--' + option)
    parser.add_argument('what', nargs='?')
    return run(parser.parse_args(), CASES, session_start, session_stop, 'e2e')


def run(options, cases, start, stop, name):
    """What a driver does once its options are read: lists its cases, starts or stops its session,
    or runs one case in the session."""
    if options.list_cases:
        print('\n'.join(cases))
        return 0
    if options.what == 'session-start':
        return start(options)
    if options.what == 'session-stop':
        return stop(options)
    session = Session(options)
    if not session.state:
        print('no %s session; run session-start first' % name)
        return 1
    function = cases.get(options.what)
    if not function:
        print('unknown case %s' % options.what)
        return 2
    print(function.__doc__.strip())
    return function(session)


if __name__ == '__main__':
    sys.exit(main())
