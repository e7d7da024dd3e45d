#!/usr/bin/env bash
# The Debian package under MATE's screen saver, as a MATE desktop runs it:
#   mate_screensaver_host_test.sh DEB BUILT_ORRERY
# installs the package, makes a throw-away user and, as that user on a private Xvfb and a session
# bus of its own, chooses Orrery as the screen saver's only theme, as its preferences program does.
# That program finds Orrery among the themes it lists from the desktop entries and previews it; the
# screen saver, activated, shows the animation full screen, and deactivated ends it. Needs root,
# or sudo without a password; exits 77 (skipped) with neither, and when an orrery package is
# installed already (it would replace it).
# Everything it starts it ends by PID; it removes the user and the package it installed.
set -u
source "$(dirname "$(readlink -f "$0")")/installed_host.sh"
need_root "$@"
deb=$1
built=$2
host_test_start "$deb" "$built" mate-screensaver mate-screensaver-command mate-screensaver-preferences \
    dbus-run-session gsettings xwininfo
install_package "$deb"
add_user
start_display

entry=/usr/share/applications/screensavers/orrery.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
# The theme's name is the entry's desktop file id: its path below applications/, dashes for slashes.
theme=screensavers-orrery

# The bus's address comes first in the log, then the daemon's own lines. The settings go to dconf,
# through the bus, before the daemon reads them.
as_user dbus-run-session -- sh -c '
    echo "$DBUS_SESSION_BUS_ADDRESS"
    gsettings set org.mate.screensaver lock-enabled false &&
    gsettings set org.mate.screensaver mode single &&
    gsettings set org.mate.screensaver themes "[\"$1\"]" &&
    exec mate-screensaver --no-daemon --debug' sh "$theme" >"$tmp/daemon.log" 2>&1 &
pids+=($!)
bus_known() { bus=$(head -n1 "$tmp/daemon.log"); [[ $bus == unix:* ]]; }
await 30 bus_known || fail "no session bus: $(cat "$tmp/daemon.log")"
on_bus() { as_user env DBUS_SESSION_BUS_ADDRESS="$bus" "$@"; }
await 60 on_bus mate-screensaver-command --query >/dev/null 2>&1 ||
    fail "the screen saver does not answer: $(cat "$tmp/daemon.log")"

# hack_window PID: the window the screen saver gave the hack to draw into.
hack_window() { tr '\0' '\n' <"/proc/$1/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p'; }

# The preferences program lists the themes from the desktop entries and previews the chosen one
# in its pane: Orrery runs there only when the list holds it.
# As it settles, the program may end its first preview and start another: the one that counts is
# a running orrery whose parent is the preferences program and which has a window to draw into.
preview_pid() {
    local pid parent
    for pid in $(hack_pid); do
        parent=$(ps -o ppid= -p "$pid" | tr -d ' ')
        [[ -n $parent && $(ps -o args= -p "$parent") == mate-screensaver-preferences* ]] || continue
        [[ -n $(hack_window "$pid" 2>/dev/null) ]] || continue
        echo "$pid $parent"
        return 0
    done
    return 1
}
on_bus mate-screensaver-preferences >"$tmp/preferences.log" 2>&1 &
pids+=($!)
await 30 preview_pid >/dev/null ||
    fail "the preferences program previews no orrery in a window of its own: $(cat "$tmp/preferences.log"); running: $(ps -o pid,ppid,args -u "$user")"
read -r preview preferences < <(preview_pid)
preview_command=$(command_line "$preview")
[[ $preview_command == "$exec_line" ]] || fail "the preview runs '$preview_command', not the entry's '$exec_line'"
kill "$preferences"
# Its pane goes with it, and the saver drawing into it ends.
await 20 no_hack || fail "the preview still runs 20 s after the preferences program ended: $(ps -o pid,ppid,stat,args -u "$user")"

activated=$SECONDS
on_bus mate-screensaver-command --activate >/dev/null || fail "mate-screensaver-command --activate failed"
await 30 hack_pid >/dev/null || fail "the screen saver started no orrery: $(tail -n 20 "$tmp/daemon.log")"
hack=$(hack_pid | head -n1)
hack_command=$(command_line "$hack")
[[ $hack_command == "$exec_line" ]] || fail "the screen saver runs '$hack_command', not the entry's '$exec_line'"
window=$(hack_window "$hack")
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[[ $size == 1280x800 ]] || fail "orrery draws into $window of $size, not the whole 1280x800 screen"
await 30 picture_shown || fail "no circles on black after activation: black share, white pixels: $(cat "$tmp/first.counts" 2>/dev/null)"
shown=$((SECONDS - activated))
sleep 1
hack_pid >/dev/null || fail "orrery ended while the screen saver was active: $(tail -n 20 "$tmp/daemon.log")"
picture_moved || fail "the picture did not move in 1 s: $changed pixels differ"

deactivated=$EPOCHREALTIME
on_bus mate-screensaver-command --deactivate >/dev/null || fail "mate-screensaver-command --deactivate failed"
# A loaded machine can take seconds; the limit only tells "ends" from "never ends".
await 20 no_hack || fail "orrery still runs 20 s after deactivation: $(ps -o pid,stat,etime,args -u "$user")"
ended=$(awk -v from="$deactivated" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.0f", (to - from) * 1000 }')

echo "passed: the preferences program previews $theme: $preview_command"
echo "passed: picture within $shown s of activation, $(cat "$tmp/first.counts") (black share, white pixels); $changed pixels changed in 1 s"
echo "passed: orrery gone within $ended ms of deactivation"
