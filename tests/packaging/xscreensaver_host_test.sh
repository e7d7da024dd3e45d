#!/usr/bin/env bash
# The Debian package under Debian's own XScreenSaver daemon, as a user's desktop runs it:
#   xscreensaver_host_test.sh DEB BUILT_ORRERY
# installs the package, makes a throw-away user (the daemon launches no hack as root), starts the
# daemon as that user on a private Xvfb, activates it, checks the picture on the root window, and
# deactivates it. Needs root, or sudo without a password; exits 77 (skipped) with neither.
# Everything it starts it ends by PID; it removes the user, and the package if it installed it.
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

for tool in Xvfb xscreensaver xscreensaver-command import compare xdpyinfo setpriv useradd apt-get; do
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
        apt-get -o DPkg::Lock::Timeout=600 -qq -y remove orrery >/dev/null 2>&1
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

# One suite run at a time on this machine may own the installed package. The wait and the run
# after it fit in the TIMEOUT of this test's ctest registration (480 s), so a run that waits in
# vain ends with this message rather than as a ctest timeout.
source "$(dirname "$(readlink -f "$0")")/../../scripts/lib/private-folder.sh"
lock=$(private_folder)/xscreensaver-host-test.lock || fail "no private folder for the package lock"
private_lock_file "$lock" || fail "cannot make the package lock $lock"
exec 8<"$lock"
flock -w 300 8 || fail "another run has held the package lock $lock for 300 s"

dpkg-query -W -f='${Status}' orrery 2>/dev/null | grep -q 'install ok installed' || installed_here=true
apt-get -o DPkg::Lock::Timeout=600 -qq -y --no-install-recommends install "$(readlink -f "$deb")" \
    >"$tmp/install.log" 2>&1 || fail "cannot install the package: $(cat "$tmp/install.log")"

user=orrery-test-$$-$RANDOM
useradd -m -s /bin/sh "$user" || fail "cannot add user $user"
home=$(getent passwd "$user" | cut -d: -f6)
cat >"$home/.xscreensaver" <<'EOF'
timeout: 1:00:00
lock: False
mode: one
selected: 0
splash: False
fade: False
unfade: False
programs: GL: orrery --root \n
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

as_user xscreensaver --no-splash >"$tmp/daemon.log" 2>&1 &
daemon=$!
pids+=("$daemon")
await 60 as_user xscreensaver-command -version >/dev/null 2>&1 ||
    fail "the daemon does not answer: $(cat "$tmp/daemon.log")"

# The running orrery of the test user; an ended one its parent has not reaped yet does not count.
hack_pid() { ps -u "$user" -o pid=,stat=,comm= | awk '$3 == "orrery" && $2 !~ /^Z/ { print $1; f = 1 } END { exit !f }'; }
activated=$SECONDS
as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"
await 30 hack_pid >/dev/null || fail "the daemon started no orrery: $(cat "$tmp/daemon.log")"

# shot NAME: the root window as PNG. Prints the share of near-black pixels and the number of
# near-white ones.
shot() {
    import -window root "$tmp/$1.png" 2>/dev/null || return 1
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

as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate failed"
no_hack() { ! hack_pid >/dev/null; }
await 2 no_hack || fail "orrery still runs 2 s after deactivation: $(ps -o pid,stat,etime,args -u "$user")"
echo "passed: picture within $shown s of activation, $(cat "$tmp/first.counts") (black share, white pixels); $changed pixels changed in 1 s"
