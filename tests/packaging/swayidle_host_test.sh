#!/usr/bin/env bash
# The Debian package started by swayidle under sway, with README.md's own line:
#   swayidle_host_test.sh DEB BUILT_ORRERY README
# installs the package, starts sway headless with two outputs and no Xwayland
# (scripts/lib/private-wayland.sh) and gives it README's `exec swayidle ...` line as a command, its
# timeout shortened to 1 s. Once the seat is idle, the installed saver must show on both outputs
# and end on a key; idle again, swayidle must start it again, and a key end it again. Needs root,
# or sudo without a password; exits 77 (skipped) with neither, and when an orrery package is
# installed already (it would replace it).
# Everything it starts it ends by PID; it removes the package it installed.
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/installed_host.sh"
need_root "$@"
deb=$1
built=$2
readme=$3
host_test_start "$deb" "$built" sway swaymsg swayidle wtype grim
source "$here/../../scripts/lib/private-wayland.sh"
trap 'wayland_stop; host_test_cleanup' EXIT

line=$(grep -m1 -E '^exec swayidle .*/usr/libexec/xscreensaver/orrery' "$readme") ||
    fail "README.md has no line that starts the installed saver from swayidle"
command=$(sed -E 's/ timeout [0-9]+ / timeout 1 /' <<<"${line#exec }")
[[ $command == "swayidle "*" timeout 1 "* ]] || fail "no timeout to shorten in: $line"
install_package "$deb"

wayland_start 1280x800 1024x768 || fail "sway did not start"
wayland_keyboard || fail "no keyboard"
# The line as sway's configuration would run it: a sway command, with sway's environment.
wayland_msg exec "$command" >/dev/null || fail "sway did not take: exec $command"

# saver_pid: the installed saver, running in this sway.
saver_pid() {
    local pid
    for pid in $(wayland_clients); do
        [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == /usr/libexec/xscreensaver/orrery ]] && { echo "$pid"; return 0; }
    done
    return 1
}
saver_gone() { ! kill -0 "$1" 2>/dev/null; }

for round in 1 2; do
    await 30 saver_pid >/dev/null || fail "round $round: swayidle started no saver: $(wayland_clients | xargs -r ps -o pid,args -p)"
    saver=$(saver_pid)
    for output in HEADLESS-1 HEADLESS-2; do
        await 40 wayland_picture "$output" ||
            fail "round $round: no moving white circles on black on $output: $(cat "$wayland_dir/$output.counts" 2>/dev/null)"
        echo "round $round, $output: $(cat "$wayland_dir/$output.counts")"
    done
    wayland_run wtype a
    await 15 saver_gone "$saver" || fail "round $round: the saver still runs 15 s after a key"
done
echo "passed: $line, run as: $command"
