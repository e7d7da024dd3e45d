#!/usr/bin/env bash
# The Debian package started by swayidle under sway, with README.md's own line:
#   swayidle_host_test.sh DEB BUILT_ORRERY README
# installs the package, starts sway headless with two outputs and no Xwayland
# (scripts/lib/private-wayland.sh) and gives it README's `exec swayidle ...` line as a command,
# its saver timeout shortened to 1 s and its lock timeout to LockSeconds. Once the seat is idle,
# the installed saver must show on both outputs and end on a key. Idle again, swayidle must start
# it again, and at the lock timeout swaylock must lock the screen and the saver end; behind the
# lock, a key and another idle second must start no saver. (Unlocking needs a password, which a
# test cannot give: swaylock is left holding the session.) Needs root, or sudo without a
# password; exits 77 (skipped) with neither, and when an orrery package is installed already (it
# would replace it).
# Everything it starts it ends by PID; it removes the package it installed.
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/installed_host.sh"
need_root "$@"
deb=$1
built=$2
readme=$3
host_test_start "$deb" "$built" sway swaymsg swayidle swaylock wtype grim
source "$here/../../scripts/lib/private-wayland.sh"
trap 'wayland_stop; host_test_cleanup' EXIT

# Long enough for the first round, two pictures and a key, to end before the lock comes.
lock_seconds=30
line=$(grep -m1 -E '^exec swayidle .*/usr/libexec/xscreensaver/orrery' "$readme") ||
    fail "README.md has no line that starts the installed saver from swayidle"
command=$(sed -E "s/ timeout [0-9]+ / timeout 1 /; s/( timeout 1 .*) timeout [0-9]+ (.*swaylock)/\\1 timeout $lock_seconds \\2/" <<<"${line#exec }")
[[ $command == "swayidle"*" timeout 1 "*" timeout $lock_seconds "*swaylock* ]] ||
    fail "no saver timeout and lock timeout to shorten in: $line"
install_package "$deb"

# A user of the test's own: README's line looks for a swaylock of the same user, and another
# test's running as nobody would hold the saver back.
add_user
wayland_user=$user
wayland_start 1280x800 1024x768 || fail "sway did not start"
wayland_keyboard || fail "no keyboard"
# The line as sway's configuration would run it: a sway command, with sway's environment.
wayland_msg exec "$command" >/dev/null || fail "sway did not take: exec $command"

# client_pid PROGRAM: the PID of PROGRAM running in this sway.
client_pid() {
    local pid
    for pid in $(wayland_clients); do
        [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$1" ]] && { echo "$pid"; return 0; }
    done
    return 1
}
saver_pid() { client_pid /usr/libexec/xscreensaver/orrery; }
lock_pid() { client_pid "$(command -v swaylock)"; }
saver_gone() { ! kill -0 "$1" 2>/dev/null; }
running() { wayland_clients | xargs -r ps -o pid,args -p; }

for round in 1 2; do
    await 30 saver_pid >/dev/null || fail "round $round: swayidle started no saver: $(running)"
    saver=$(saver_pid)
    for output in HEADLESS-1 HEADLESS-2; do
        await 40 wayland_picture "$output" ||
            fail "round $round: no moving white circles on black on $output: $(cat "$wayland_dir/$output.counts" 2>/dev/null)"
        echo "round $round, $output: $(cat "$wayland_dir/$output.counts")"
    done
    if ((round == 1)); then
        lock_pid >/dev/null && fail "round 1: the lock came before its time"
        wayland_type a
        await 15 saver_gone "$saver" || fail "round $round: the saver still runs 15 s after a key"
    fi
done

# The lock comes on time, with the saver running, and the saver gives way to it.
await $((lock_seconds + 20)) lock_pid >/dev/null || fail "no swaylock $((lock_seconds + 20)) s after the key: $(running)"
await 15 saver_gone "$saver" || fail "the saver still runs 15 s after swaylock started: $(running)"
white() { wayland_shot "$tmp/lock.png" HEADLESS-1 && [[ $(convert "$tmp/lock.png" -colorspace gray -format '%[fx:mean > 0.9]' info:) == 1 ]]; }
await 20 white || fail "swaylock's white does not cover HEADLESS-1"
echo "locked by swaylock $(lock_pid), the saver gone"

# Behind the lock a key is activity and the saver's timeout comes again: no saver starts.
wayland_type a
for _ in $(seq 50); do
    lock_pid >/dev/null || fail "swaylock ended: $(running)"
    saver_pid >/dev/null && fail "a saver started behind the lock: $(running)"
    sleep 0.1
done
echo "passed: $line, run as: $command"
