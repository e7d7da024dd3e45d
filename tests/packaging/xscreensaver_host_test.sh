#!/usr/bin/env bash
# The Debian package under Debian's own XScreenSaver daemon, as a user's desktop runs it:
#   xscreensaver_host_test.sh DEB BUILT_ORRERY
# installs the package, makes a throw-away user (the daemon launches no hack as root), starts the
# daemon as that user on a private Xvfb, activates it, checks the picture on the root window,
# cycles to the next hack (the daemon's log must say the first ended by its SIGTERM), and
# deactivates it; then starts the settings program, which previews the hack in its pane, and checks
# that picture too. Needs root, or sudo without a password; exits 77 (skipped) with neither, and
# when an orrery package is installed already (it would replace it).
# Everything it starts it ends by PID; it removes the user and the package it installed.
set -u
deb=$1
built=$2

if [[ $(id -u) -ne 0 ]]; then
    if sudo -n true 2>/dev/null; then
        exec sudo -n "$0" "$@"
    fi
    echo "needs root or sudo without a password to install the package and add a user: skipped"
    exit 77
fi

fail() { echo "FAIL: $*"; exit 1; }

for tool in Xvfb xscreensaver xscreensaver-command xscreensaver-settings import compare xdpyinfo setpriv useradd apt-get; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done
[[ -f $deb ]] || fail "no package $deb: build it with cmake --build --preset linux --target package"
[[ $deb -nt $built ]] || fail "$deb is older than $built: build the package target again"

tmp=$(mktemp -d)
chmod 755 "$tmp"
pids=()
user=""
installed_here=false

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    if [[ -n $user ]]; then
        # Whatever the user still runs was started by this test.
        for pid in $(pgrep -u "$user"); do
            kill -KILL "$pid" 2>/dev/null
        done
        userdel -r "$user" 2>/dev/null
    fi
    if $installed_here; then
        apt-get -o DPkg::Lock::Timeout=60 -qq -y remove orrery >/dev/null 2>&1
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP  # stopped from outside, it still removes what it added

# await SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds or the time is up.
await() {
    local deadline=$((${EPOCHREALTIME//[.,]/} + $1 * 1000000)); shift
    until "$@"; do
        [[ ${EPOCHREALTIME//[.,]/} -lt $deadline ]] || return 1
        sleep 0.1
    done
}

# One suite run at a time on this machine may own the installed package. This wait (300 s), dpkg's
# lock waits (60 s each) and the waits of the run (under 250 s) fit in the TIMEOUT of this test's
# ctest registration (660 s), so a run that waits in vain ends with its own message rather than
# as a ctest timeout.
source "$(dirname "$(readlink -f "$0")")/../../scripts/lib/private-folder.sh"
lock=$(private_folder)/xscreensaver-host-test.lock || fail "no private folder for the package lock"
private_lock_file "$lock" || fail "cannot make the package lock $lock"
exec 8<"$lock"
flock -w 300 8 || fail "another run has held the package lock $lock for 300 s"

# This test's package would replace the user's own, and the user's version could not be put back.
if dpkg-query -W -f='${Status}' orrery 2>/dev/null | grep -q 'install ok installed'; then
    echo "orrery $(dpkg-query -W -f='${Version}' orrery) is installed already; this test installs its own" \
         "package over it and could not put yours back. Remove it (apt remove orrery) to run this test: skipped"
    exit 77
fi
installed_here=true
apt-get -o DPkg::Lock::Timeout=60 -qq -y --no-install-recommends install "$(readlink -f "$deb")" \
    >"$tmp/install.log" 2>&1 || fail "cannot install the package: $(cat "$tmp/install.log")"

user=orrery-test-$$-$RANDOM
useradd -m -s /bin/sh "$user" || fail "cannot add user $user"
home=$(getent passwd "$user" | cut -d: -f6)
# The programs: list in the form README.md gives a new user; Orrery is its first entry.
cat >"$home/.xscreensaver" <<'EOF'
timeout: 1:00:00
lock: False
mode: one
selected: 0
splash: False
fade: False
unfade: False
programs: \
  GL: orrery --root \n\
EOF
chown "$user:" "$home/.xscreensaver"

# as_user COMMAND...: runs COMMAND as the test user, in its own home, in this process.
as_user() {
    setpriv --reuid="$user" --regid="$user" --init-groups --reset-env -- \
        env DISPLAY="$DISPLAY" HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin "$@"
}

# start_display: a private Xvfb on a display number no other test's server holds; sets DISPLAY.
source "$(dirname "$(readlink -f "$0")")/../../scripts/lib/private-display.sh"
start_display() {
    private_display_start "$tmp" -screen 0 1280x800x24 -nolisten tcp || fail "Xvfb did not start"
    pids+=("$display_pid")
}
start_display
await 30 xdpyinfo >/dev/null 2>&1 || fail "no client can connect to $DISPLAY"

# --verbose: the daemon logs how each hack ended.
as_user xscreensaver --no-splash --verbose >"$tmp/daemon.log" 2>&1 &
daemon=$!
pids+=("$daemon")
await 60 as_user xscreensaver-command -version >/dev/null 2>&1 ||
    fail "the daemon does not answer: $(cat "$tmp/daemon.log")"

# The running orrery of the test user; an ended one its parent has not reaped yet does not count.
hack_pid() { ps -u "$user" -o pid=,stat=,comm= | awk '$3 == "orrery" && $2 !~ /^Z/ { print $1; f = 1 } END { exit !f }'; }
activated=$SECONDS
as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"
await 30 hack_pid >/dev/null || fail "the daemon started no orrery: $(cat "$tmp/daemon.log")"
# command_line PID: the process's arguments, as it was started, separated by spaces.
command_line() { tr '\0' ' ' <"/proc/$1/cmdline" | sed 's/ $//'; }
daemon_pid=$(hack_pid | head -n1)
daemon_command=$(command_line "$daemon_pid")
daemon_window=$(tr '\0' '\n' <"/proc/$daemon_pid/environ" | grep '^XSCREENSAVER_WINDOW=')

# shot NAME [WINDOW]: the root window (or WINDOW) as PNG. Prints the share of near-black pixels
# and the number of near-white ones.
shot() {
    import -window "${2:-root}" "$tmp/$1.png" 2>/dev/null || return 1
    convert "$tmp/$1.png" -colorspace gray \
        \( +clone -threshold 6% -format '%[fx:1-mean] ' -write info: +delete \) \
        -threshold 78% -format '%[fx:round(mean*w*h)]\n' info:
}
# The picture: white circles and dots on black (the saver's first frames may still be black).
picture_shown() {
    local black white
    read -r black white < <(shot first) || return 1
    echo "$black $white" >"$tmp/first.counts"
    awk -v black="$black" -v white="$white" 'BEGIN { exit !(black > 0.8 && white > 500) }'
}
await 30 picture_shown || fail "no circles on black after activation: black share, white pixels: $(cat "$tmp/first.counts" 2>/dev/null)"
shown=$((SECONDS - activated))
sleep 1
hack_pid >/dev/null || fail "orrery ended while the saver was active: $(cat "$tmp/daemon.log")"
import -window root "$tmp/second.png" || fail "cannot take the second screenshot"
changed=$(compare -metric AE "$tmp/first.png" "$tmp/second.png" null: 2>&1)
[[ $changed =~ ^[0-9]+$ && $changed -gt 100 ]] || fail "the picture did not move in 1 s: $changed pixels differ"

# The daemon ends a hack with SIGTERM when it cycles to the next one (on deactivation its
# graphics process goes before it can say how the hack ended). Ended so, the hack ends as that
# signal, as the daemon's own hacks do, and the daemon logs it so.
as_user xscreensaver-command -cycle >/dev/null || fail "xscreensaver-command -cycle failed"
ended="child pid $daemon_pid (orrery) exited normally with SIGTERM"
ended_as_signal() { grep -qF "$ended" "$tmp/daemon.log"; }
await 20 ended_as_signal ||
    fail "the daemon did not log '$ended'; it logged: $(grep -F "pid $daemon_pid " "$tmp/daemon.log")"
next_hack() { hack_pid | grep -vx "$daemon_pid"; }
await 30 next_hack >/dev/null || fail "the daemon started no orrery after cycling: $(tail -n 5 "$tmp/daemon.log")"

as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate failed"
no_hack() { ! hack_pid >/dev/null; }
# The daemon's xscreensaver-gfx sends the hack SIGTERM and reaps it; on a loaded machine that
# can take seconds, so the limit only tells "ends" from "never ends".
await 20 no_hack || fail "orrery still runs 20 s after deactivation: $(ps -o pid,stat,etime,args -u "$user")"

# The settings program opens on the selected hack and previews it at once in its pane, running the
# hack's command line with --window-id and the pane's window appended.
as_user xscreensaver-settings >"$tmp/settings.log" 2>&1 &
pids+=($!)
# preview_pid: the running orrery that was given a window id.
preview_pid() {
    local pid
    for pid in $(hack_pid); do
        [[ $(command_line "$pid") == *" --window-id "* ]] && { echo "$pid"; return 0; }
    done
    return 1
}
await 30 preview_pid >/dev/null ||
    fail "the settings program started no orrery with --window-id: $(cat "$tmp/settings.log"); running: $(ps -o pid,stat,args -u "$user")"
preview=$(preview_pid)
preview_command=$(command_line "$preview")
pane=$(awk '{ for (i = 1; i < NF; ++i) if ($i == "--window-id") print $(i + 1) }' <<<"$preview_command")
pane_drawn() {
    local black white
    read -r black white < <(shot pane-first "$pane") || return 1
    echo "$black $white" >"$tmp/pane.counts"
    awk -v black="$black" -v white="$white" 'BEGIN { exit !(black > 0.8 && white > 50) }'
}
await 20 pane_drawn || fail "no circles on black in the preview pane $pane: black share, white pixels: $(cat "$tmp/pane.counts" 2>/dev/null)"
pane_changed="no screenshot"
pane_moved() {
    import -window "$pane" "$tmp/pane-second.png" 2>/dev/null || return 1
    pane_changed=$(compare -metric AE "$tmp/pane-first.png" "$tmp/pane-second.png" null: 2>&1)
    [[ $pane_changed =~ ^[0-9]+$ && $pane_changed -gt 20 ]]
}
await 10 pane_moved || fail "the preview pane did not move in 10 s: $pane_changed pixels differ"
preview_size=$(identify -format '%wx%h' "$tmp/pane-first.png")
preview_pid >/dev/null || fail "the preview ended: $(cat "$tmp/settings.log")"

echo "passed: picture within $shown s of activation, $(cat "$tmp/first.counts") (black share, white pixels); $changed pixels changed in 1 s"
echo "passed: the settings program's preview, $preview_size, $(cat "$tmp/pane.counts") (black share, white pixels), $pane_changed pixels changed"
echo "the daemon ran: $daemon_command ($daemon_window); it logged: $(grep -F "$ended" "$tmp/daemon.log")"
echo "the settings program ran: $preview_command"
