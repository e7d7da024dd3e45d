#!/usr/bin/env bash
# orrery-watch under headless GNOME Shell, as a GNOME session runs it (scripts/lib/private-gnome.sh):
#   gnome_watch_test.sh SCENARIO WATCH SAVER ENTRY
#   overview  GNOME Shell starts in its Activities overview, as after a login; the watcher, run
#             in the foreground, starts the saver after the idle time: its picture covers the
#             monitor, a key ends it, it starts again at the next idle, pointer travel ends it;
#             then the session bus goes and the watcher ends with one line
#   session   gnome-session with GNOME's screen saver proxy starts the watcher from the autostart
#             entry that `orrery-watch --enable --idle 4` wrote; while a client holds
#             org.freedesktop.ScreenSaver.Inhibit the saver does not start, and once it lets go
#             the saver starts after the full idle time
# WATCH, SAVER and ENTRY are the built watcher, saver and packaged autostart entry. Exits 77
# (skipped) when GNOME Shell, gnome-screenshot or python3-dbus is missing, and for `session` when
# not root (gnome-session needs a /tmp of its own, which takes a mount namespace). Everything it
# starts it ends by PID.
set -u
scenario=$1
here=$(dirname "$(readlink -f "$0")")

for tool in gnome-shell gnome-session gnome-screenshot gdbus dbus-daemon convert compare; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
PATH=/usr/bin:/bin python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus missing: skipped"; exit 77; }
[[ $scenario == session && $(id -u) -ne 0 ]] && { echo "needs root for gnome-session's private /tmp: skipped"; exit 77; }

source "$here/../../scripts/lib/private-gnome.sh"
source "$here/watch_session.sh"
trap gnome_stop EXIT
gnome_start || fail "GNOME Shell did not start"
folder=$gnome_dir
watch_install "$2" "$3" "$4"

# Input and the inhibitor, through a client of the session's bus that reads commands from a FIFO.
mkfifo -m 600 "$folder/commands" && (($(id -u) == 0)) && chown nobody:nogroup "$folder/commands"
client_script=$folder/gnome_session_client.py
install -m 755 "$here/gnome_session_client.py" "$client_script"
gnome_spawn client python3 "$client_script" "$folder/commands"
await 20 grep -qx ready "$folder/client.out" || fail "no input session: $(cat "$folder/client.out")"
exec 7>"$folder/commands"
sent=0
# send COMMAND: the client has carried it out when this returns.
send() {
    sent=$((sent + 1))
    echo "$*" >&7
    await 20 eval '[[ $(grep -cx done "$folder/client.out") -ge $sent ]]' || fail "the client did not do '$*': $(cat "$folder/client.out")"
}

# picture: the monitor shows white circles and dots on black, and moves.
picture() {
    local black white changed
    gnome_shot "$folder/first.png" || return 1
    read -r black white < <(picture_counts "$folder/first.png")
    echo "black share $black, $white white pixels" >"$folder/counts"
    # The shell's banner for a session without GDM ("Screen Lock disabled") covers 4 % at the top.
    awk -v black="$black" -v white="$white" 'BEGIN { exit !(black > 0.8 && white > 200) }' || return 1
    gnome_shot "$folder/second.png" || return 1
    changed=$(compare -metric AE "$folder/first.png" "$folder/second.png" null: 2>&1)
    echo "black share $black, $white white pixels, $changed changed in the next screenshot" >"$folder/counts"
    [[ $changed =~ ^[0-9]+$ && $changed -gt 20 ]]
}

overview_active() {
    gnome_call --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive
}

case $scenario in
overview)
    [[ $(overview_active) == "(<true>,)" ]] || fail "GNOME Shell did not start in its overview: $(overview_active)"
    gnome_spawn watcher "$prefix/bin/orrery-watch" --idle 2
    for round in 1 2; do
        await 30 saver_running || fail "round $round: no saver 30 s after the idle time; the watcher printed: $(cat "$folder/watcher.out")"
        saver=$(saver_pids)
        await 40 picture || fail "round $round: no moving white circles on black: $(cat "$folder/counts"); the watcher printed: $(cat "$folder/watcher.out")"
        echo "round $round: $(cat "$folder/counts")"
        if ((round == 1)); then
            send key 30
        else
            # The first move brings the pointer onto the saver's surface; the second travels 10 pixels.
            send move 1 0
            send move 10 0
        fi
        await 15 eval '! kill -0 "$saver" 2>/dev/null' || fail "round $round: the saver still runs 15 s after the input"
    done
    [[ -z $(watch_lines "$folder/watcher.out") ]] || fail "the watcher said more than its start-up line: $(cat "$folder/watcher.out")"
    kill "$session_bus"
    await 10 eval '! kill -0 "$watcher" 2>/dev/null' || fail "the watcher still runs 10 s after the session bus went"
    wait "$watcher"
    status=$?
    lines=$(watch_lines "$folder/watcher.out")
    [[ $status -eq 1 && $(wc -l <<<"$lines") -eq 1 && $lines == *"lost the session bus"* ]] ||
        fail "after the bus went the watcher exited $status and printed: $lines"
    echo "passed: $lines"
    ;;
session)
    gnome_run env XDG_CONFIG_HOME="$folder/.config" "$prefix/bin/orrery-watch" --enable --idle 4 >"$folder/enable.out" 2>&1 ||
        fail "--enable failed: $(cat "$folder/enable.out")"
    entry=$folder/.config/autostart/orrery-watch.desktop
    desktop-file-validate "$entry" || fail "the entry --enable wrote is not valid: $(cat "$entry")"
    gnome_session orrery-test org.gnome.SettingsDaemon.ScreensaverProxy
    proxy_up() {
        [[ $(gnome_call --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.NameHasOwner org.freedesktop.ScreenSaver 2>/dev/null) == "(true,)" ]]
    }
    await 30 proxy_up ||
        fail "no screen saver proxy on the bus: $(tail -n 20 "$folder/session.out")"
    watchers() { pgrep -u nobody -f "^$prefix/bin/orrery-watch --idle 4\$"; }
    await 30 watchers >/dev/null || fail "gnome-session did not start the watcher from $entry: $(tail -n 20 "$folder/session.out")"
    # The watcher counts from the last input: the key, then the inhibitor at once.
    send key 42
    send inhibit
    sleep 9
    saver_running && fail "the saver started while an inhibitor was held"
    # No input since: were the idle time counted while inhibited, the saver would start at once.
    send uninhibit
    released=${EPOCHREALTIME//[.,]/}
    await 30 saver_running || fail "no saver 30 s after the inhibitor was let go: $(tail -n 20 "$folder/session.out")"
    after=$(((${EPOCHREALTIME//[.,]/} - released) / 100000))
    ((after >= 39)) || fail "the saver started $((after / 10)).$((after % 10)) s after the inhibitor was let go, before the idle time of 4 s"
    echo "passed: the saver started $((after / 10)).$((after % 10)) s after the inhibitor was let go (idle time 4 s)"
    ;;
esac
