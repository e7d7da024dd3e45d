#!/usr/bin/env bash
# orrery-watch under real wlroots and weston compositors (scripts/lib/private-wayland.sh):
#   wayland_watch_test.sh SCENARIO WATCH SAVER ENTRY
#   sway        through sway's idle protocol (1.7: org_kde_kwin_idle, 1.10: ext_idle_notifier_v1)
#               the watcher starts the saver after the idle time, a key ends it, it starts again;
#               a second watcher, its WAYLAND_DISPLAY the socket's path where the first's is its
#               name, says so and exits 1; when sway goes the watcher exits 1 with one line
#   swaylock    swaylock locks while the saver runs, and the saver gives way; after a key at
#               the lock, for 12 s, no saver runs on behind it (one started there finds the lock
#               and ends by itself, and the watcher says so once); the password typed unlocks,
#               and the saver starts the full idle time after that and shows. Root only: the
#               test adds a user with a password for swaylock's PAM check, and removes it
#   logind      sway where logind runs (python3-dbusmock's, on a system bus of the test's own)
#               and a program sets the session's LockedHint: no saver while it is set, however
#               often keys begin an idle period; cleared, the saver starts the full idle time
#               after, and a key ends it
#   no-saver    the saver beside the watcher is missing: one line an idle period, no retry loop
#   no-protocol weston 10 has no idle protocol: one line naming what was tried, exit 1
#   installed-sway  the Debian package installed, README's sway lines (`exec orrery-watch --idle N`
#               and the `exec swayidle ... swaylock` after it) given to sway as commands, their
#               times shortened to 1 s and 8 s: the installed saver starts and a key ends it; it
#               starts again, swaylock locks over it and it gives way; after a key at the lock no
#               saver runs on behind it (the user has no password to unlock with). Takes the
#               package lock of the other installed-package tests
# WATCH, SAVER and ENTRY are the built watcher, saver and packaged autostart entry (for
# installed-sway: the package, the built saver and README.md). Exits 77 (skipped) when its
# compositor (sway or weston), wtype or ImageMagick is missing. Everything it starts it ends by PID.
set -u
scenario=$1
here=$(dirname "$(readlink -f "$0")")

tools=(sway swaymsg grim wtype convert compare python3)
[[ $scenario != sway ]] || tools+=(wayland-info)
[[ $scenario != swaylock ]] || tools+=(swaylock useradd chpasswd)
[[ $scenario != logind ]] || tools+=(dbus-daemon gdbus)
[[ $scenario != no-protocol ]] || tools=(weston python3)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

if [[ $scenario == installed-* ]]; then
    source "$here/../packaging/installed_host.sh"
    need_root "$@"
    host_test_start "$2" "$3"
    install_package "$2"
fi
source "$here/../../scripts/lib/private-wayland.sh"
source "$here/watch_session.sh"
trap 'wayland_stop; [[ $scenario != installed-* ]] || host_test_cleanup' EXIT

# start_watcher ARGUMENTS...: the watcher in the background as the compositor's user; its PID
# is $watcher, its output $folder/watcher.out.
start_watcher() {
    wayland_spawn watcher "$prefix/bin/orrery-watch" "$@"
    await 20 grep -q 'orrery-watch: starting' "$folder/watcher.out" ||
        fail "the watcher did not start: $(cat "$folder/watcher.out")"
}
watcher_gone() { ! kill -0 "$watcher" 2>/dev/null; }

# expect_saver_after IDLE EVENT: from the moment $before (microseconds) of EVENT (an unlock), a
# saver comes within 30 s, not before the idle time of IDLE s, shows the animation and ends on a
# key; sets $after to the tenths of a second it took.
expect_saver_after() {
    local idle=$1 event=$2
    await 30 saver_running || fail "no saver 30 s after $event: $(cat "$folder/watcher.out")"
    after=$(((${EPOCHREALTIME//[.,]/} - before) / 100000))
    ((after >= idle * 95 / 10 - 1)) || fail "the saver started $((after / 10)).$((after % 10)) s after $event, before the idle time of $idle s"
    saver=$(saver_pids)
    await 40 wayland_picture HEADLESS-1 || fail "no moving white circles on black after $event: $(cat "$folder/HEADLESS-1.counts")"
    wayland_type a
    await 15 eval '! kill -0 "$saver" 2>/dev/null' || fail "the saver still runs 15 s after a key"
}

case $scenario in
sway)
    wayland_start 1280x800 || fail "sway did not start"
    folder=$wayland_dir
    watch_install "$2" "$3" "$4"
    wayland_keyboard || fail "no keyboard"
    # The watcher takes ext_idle_notifier_v1 where it is offered.
    protocol=org_kde_kwin_idle
    wayland_run wayland-info | grep -q "'ext_idle_notifier_v1'" && protocol=ext_idle_notifier_v1
    # By the socket's name here, by its path (the harness's WAYLAND_DISPLAY) for the second.
    WAYLAND_DISPLAY=wayland-1 start_watcher --idle 2
    grep -q "$protocol" "$folder/watcher.out" || fail "the watcher does not use $protocol: $(cat "$folder/watcher.out")"
    for round in 1 2; do
        await 30 saver_running || fail "round $round: no saver 30 s after the idle time: $(cat "$folder/watcher.out")"
        saver=$(saver_pids)
        await 40 wayland_picture HEADLESS-1 || fail "round $round: no moving white circles on black: $(cat "$folder/HEADLESS-1.counts")"
        echo "round $round: $(cat "$folder/HEADLESS-1.counts")"
        wayland_type a
        await 15 eval '! kill -0 "$saver" 2>/dev/null' || fail "round $round: the saver still runs 15 s after a key"
    done
    # A second watcher that watched as well would run on: 20 s are its end.
    wayland_run timeout 20 "$prefix/bin/orrery-watch" --idle 2 >"$folder/second.out" 2>&1
    status=$?
    [[ $status -eq 1 && $(wc -l <"$folder/second.out") -eq 1 ]] && grep -q "another orrery-watch (PID $watcher)" "$folder/second.out" ||
        fail "a second watcher exited $status and printed: $(cat "$folder/second.out")"
    [[ -z $(watch_lines "$folder/watcher.out") ]] || fail "the watcher said more than its start-up line: $(cat "$folder/watcher.out")"
    kill "$wayland_pid"
    await 10 watcher_gone || fail "the watcher still runs 10 s after sway went"
    wait "$watcher"
    status=$?
    lines=$(watch_lines "$folder/watcher.out")
    [[ $status -eq 1 && $(wc -l <<<"$lines") -eq 1 && $lines == *"lost the Wayland compositor"* ]] ||
        fail "after sway went the watcher exited $status and printed: $lines"
    echo "passed: $(cat "$folder/second.out"); $lines"
    ;;
swaylock)
    (($(id -u) == 0)) || { echo "needs root to add a user with a password for swaylock: skipped"; exit 77; }
    password=orreryunlock
    wayland_user=orrery-lock-$$-$RANDOM
    useradd --no-create-home --shell /usr/sbin/nologin "$wayland_user" || fail "cannot add a user"
    trap 'wayland_stop; userdel "$wayland_user" 2>/dev/null' EXIT
    echo "$wayland_user:$password" | chpasswd || fail "cannot give $wayland_user a password"
    wayland_start 1280x800 || fail "sway did not start"
    folder=$wayland_dir
    watch_install "$2" "$3" "$4"
    wayland_keyboard || fail "no keyboard"
    start_watcher --idle 3
    await 30 saver_running || fail "no saver 30 s after the idle time: $(cat "$folder/watcher.out")"
    saver=$(saver_pids)
    await 40 wayland_picture HEADLESS-1 || fail "no moving white circles on black: $(cat "$folder/HEADLESS-1.counts")"
    wayland_spawn lock swaylock --color 336699
    await 15 eval '! kill -0 "$saver" 2>/dev/null' || fail "the saver still runs 15 s after swaylock started"
    # Escape at the lock, a key that types nothing, begins an idle period.
    wayland_spawn at_lock wtype -k Escape -k Escape -s 86400000
    declare -A seen=()
    deadline=$((${EPOCHREALTIME//[.,]/} + 12000000))
    while ((${EPOCHREALTIME//[.,]/} < deadline)); do
        kill -0 "$lock" 2>/dev/null || fail "swaylock ended: $(cat "$folder/lock.out")"
        now=${EPOCHREALTIME//[.,]/}
        for pid in $(saver_pids); do
            [[ -n ${seen[$pid]:-} ]] || seen[$pid]=$now
            # It waits 2 s for the keyboard; 6 s allow for a loaded machine.
            ((now - seen[$pid] < 6000000)) || fail "a saver (PID $pid) runs on behind swaylock, 6 s after it started: $(cat "$folder/watcher.out")"
        done
        sleep 0.1
    done
    saver_running && fail "a saver runs behind swaylock 12 s after the key there"
    lines=$(watch_lines "$folder/watcher.out")
    [[ $(wc -l <<<"$lines") -eq 1 && $lines == *"the saver got no keyboard, so a screen lock holds the session"* ]] ||
        fail "the watcher did not say once that the saver found the lock: $(cat "$folder/watcher.out")"
    echo "12 s after a key at the lock: ${#seen[@]} saver(s) started behind it, each ended by itself; the watcher said: $lines"
    before=${EPOCHREALTIME//[.,]/}
    wayland_spawn unlock wtype -k Escape -k Escape "$password" -k Return -s 86400000
    await 20 eval '! kill -0 "$lock" 2>/dev/null' || fail "swaylock still runs 20 s after the password"
    expect_saver_after 3 "the password"
    echo "passed: unlocked, the saver started $((after / 10)).$((after % 10)) s after the password (idle time 3 s); $(cat "$folder/HEADLESS-1.counts")"
    ;;
logind)
    PATH=/usr/bin:/bin python3 -c 'import dbusmock' 2>/dev/null || { echo "python3-dbusmock missing: skipped"; exit 77; }
    wayland_start 1280x800 || fail "sway did not start"
    folder=$wayland_dir
    watch_install "$2" "$3" "$4"
    wayland_keyboard || fail "no keyboard"
    system=unix:path=$folder/system_bus_socket
    wayland_spawn system_bus dbus-daemon --config-file=/usr/share/dbus-1/session.conf --nofork --address="$system"
    await 20 test -S "$folder/system_bus_socket" || fail "no system bus: $(cat "$folder/system_bus.out")"
    logind() { wayland_run env DBUS_SYSTEM_BUS_ADDRESS="$system" gdbus call --system --dest org.freedesktop.login1 "$@"; }
    wayland_spawn logind env DBUS_SYSTEM_BUS_ADDRESS="$system" python3 -m dbusmock --system -t logind
    await 20 eval 'logind --object-path /org/freedesktop/login1 --method org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1' ||
        fail "logind's mock did not come up: $(cat "$folder/logind.out")"
    logind --object-path /org/freedesktop/login1 --method org.freedesktop.DBus.Mock.AddSession auto seat0 \
        "$(wayland_run id -u)" "$(wayland_run id -un)" true >/dev/null || fail "cannot add logind's session"
    hint() { logind --object-path /org/freedesktop/login1/session/auto --method org.freedesktop.login1.Session.SetLockedHint "$1" >/dev/null; }
    hint true || fail "cannot set LockedHint"
    wayland_spawn watcher env DBUS_SYSTEM_BUS_ADDRESS="$system" XDG_SESSION_ID=auto "$prefix/bin/orrery-watch" --idle 2
    await 20 grep -q "unless logind's LockedHint says the screen is locked" "$folder/watcher.out" ||
        fail "the watcher does not ask logind: $(cat "$folder/watcher.out")"
    for round in 1 2 3; do
        wayland_type a
        sleep 4
        saver_running && fail "a saver started while LockedHint was set, 4 s after key $round"
    done
    before=${EPOCHREALTIME//[.,]/}
    hint false
    expect_saver_after 2 "LockedHint was cleared"
    [[ -z $(watch_lines "$folder/watcher.out") ]] || fail "the watcher said more than its start-up line: $(cat "$folder/watcher.out")"
    echo "passed: no saver in three idle periods while LockedHint was set; cleared, the saver started $((after / 10)).$((after % 10)) s after (idle time 2 s)"
    ;;
no-saver)
    wayland_start 1280x800 || fail "sway did not start"
    folder=$wayland_dir
    watch_install "$2" "$3" "$4"
    rm "$saver_program"
    wayland_keyboard || fail "no keyboard"
    start_watcher --idle 1
    failures() { watch_lines "$folder/watcher.out" | grep -c "cannot start the saver $saver_program: No such file or directory"; }
    await 20 eval '[[ $(failures) -eq 1 ]]' || fail "no line for the missing saver: $(cat "$folder/watcher.out")"
    # Still idle: the watcher waits for the next idle period instead of trying again.
    sleep 4
    [[ $(failures) -eq 1 ]] || fail "the watcher tried again within one idle period: $(cat "$folder/watcher.out")"
    wayland_type a
    await 20 eval '[[ $(failures) -eq 2 ]]' || fail "no second try after the next idle period: $(cat "$folder/watcher.out")"
    kill -0 "$watcher" 2>/dev/null || fail "the watcher ended: $(cat "$folder/watcher.out")"
    [[ $(watch_lines "$folder/watcher.out" | wc -l) -eq 2 ]] || fail "the watcher said more: $(cat "$folder/watcher.out")"
    echo "passed: $(watch_lines "$folder/watcher.out" | head -n1)"
    ;;
installed-sway)
    line=$(grep -x -m1 -E 'exec orrery-watch --idle [0-9]+' "$4") || fail "README.md has no sway line for orrery-watch"
    command=$(sed -E 's/--idle [0-9]+$/--idle 1/' <<<"${line#exec }")
    lock_line=$(grep -x -A1 -m1 -E 'exec orrery-watch --idle [0-9]+' "$4" | tail -n1)
    lock_command=$(sed -E 's/ timeout [0-9]+ / timeout 8 /' <<<"${lock_line#exec }")
    [[ $lock_command == "swayidle "*" timeout 8 '"*swaylock* ]] || fail "README's line after '$line' locks no screen with swaylock: $lock_line"
    wayland_start 1280x800 || fail "sway did not start"
    folder=$wayland_dir saver_program=/usr/libexec/xscreensaver/orrery
    wayland_keyboard || fail "no keyboard"
    # As sway's configuration would run it: a sway command, with sway's environment.
    wayland_msg exec "$command" >/dev/null || fail "sway did not take: exec $command"
    await 30 saver_running || fail "no saver 30 s after: exec $command"
    saver=$(saver_pids)
    await 40 wayland_picture HEADLESS-1 || fail "no moving white circles on black: $(cat "$folder/HEADLESS-1.counts")"
    wayland_msg exec "$lock_command" >/dev/null || fail "sway did not take: exec $lock_command"
    wayland_type a
    await 15 eval '! kill -0 "$saver" 2>/dev/null' || fail "the saver still runs 15 s after a key"
    # Idle again: the saver, then the lock over it, which it gives way to.
    await 30 saver_running || fail "no saver after the key: exec $command"
    saver=$(saver_pids)
    lock_pid() {
        local pid
        for pid in $(wayland_clients); do
            [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$(command -v swaylock)" ]] && { echo "$pid"; return 0; }
        done
        return 1
    }
    await 30 lock_pid >/dev/null || fail "no swaylock 30 s after the saver came: exec $lock_command"
    await 15 eval '! kill -0 "$saver" 2>/dev/null' || fail "the saver still runs 15 s after swaylock came"
    wayland_spawn at_lock wtype -k Escape -k Escape -s 86400000
    declare -A seen=()
    deadline=$((${EPOCHREALTIME//[.,]/} + 8000000))
    while ((${EPOCHREALTIME//[.,]/} < deadline)); do
        lock_pid >/dev/null || fail "swaylock ended"
        now=${EPOCHREALTIME//[.,]/}
        for pid in $(saver_pids); do
            [[ -n ${seen[$pid]:-} ]] || seen[$pid]=$now
            ((now - seen[$pid] < 6000000)) || fail "a saver (PID $pid) runs on behind swaylock, 6 s after it started"
        done
        sleep 0.1
    done
    echo "passed: $line and $lock_line, run as: exec $command; exec $lock_command; behind the lock ${#seen[@]} saver(s) started and ended by themselves"
    ;;
no-protocol)
    wayland_start_weston 640x400 || fail "weston did not start"
    folder=$wayland_dir
    watch_install "$2" "$3" "$4"
    wayland_run timeout 20 "$prefix/bin/orrery-watch" >"$folder/watcher.out" 2>&1
    status=$?
    [[ $status -eq 1 && $(wc -l <"$folder/watcher.out") -eq 1 ]] &&
        grep -q 'no idle source: GNOME: [^;]*; Wayland: the Wayland compositor offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle' "$folder/watcher.out" ||
        fail "under weston the watcher exited $status and printed: $(cat "$folder/watcher.out")"
    echo "passed: $(cat "$folder/watcher.out")"
    ;;
esac
