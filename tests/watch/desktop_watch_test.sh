#!/usr/bin/env bash
# orrery-watch under headless GNOME Shell and KWin, as their sessions run it
# (scripts/lib/private-desktop.sh):
#   desktop_watch_test.sh SCENARIO WATCH SAVER ENTRY DESKTOP_CLIENT
#   gnome-overview  GNOME Shell starts in its Activities overview, as after a login; the watcher,
#                   in the foreground, starts the saver after the idle time: its picture covers
#                   the monitor, a key ends it, it starts again at the next idle, pointer travel
#                   ends it; then the session bus goes and the watcher exits 1 with one line
#   gnome-session   gnome-session with GNOME's screen saver proxy starts the watcher from the
#                   autostart entry that `orrery-watch --enable --idle 4` wrote; while a client
#                   holds org.freedesktop.ScreenSaver.Inhibit the saver does not start, and once
#                   it lets go the saver starts after the full idle time
#   kwin            through KWin's ext_idle_notifier_v1 the watcher starts the saver, whose picture
#                   covers the monitor (where KWin takes screenshots: 5.27, not 6.3 without a
#                   GPU); a key through KWin's fake input ends it, twice
#   kwin-inhibit    while a client holds zwp_idle_inhibit_v1 the saver does not start, and once it
#                   lets go the saver starts after the full idle time
#   gnome-lock      GNOME Shell able to lock, as after a login through GDM (a mocked logind and
#                   a stand-in for GDM's verifier): locked by org.gnome.ScreenSaver.Lock before the
#                   watcher starts, no saver while locked, however often keys at the lock begin
#                   an idle period; the password typed unlocks, and the saver starts the full idle
#                   time after it and shows; locked again, logind's Unlock (no input) unlocks, and
#                   the saver starts the full idle time after that; locked over the saver, the
#                   saver gives way
#   kwin-lock       KWin with its screen locker likewise: locked by
#                   org.freedesktop.ScreenSaver.Lock, keys at the lock start no saver, logind's
#                   Unlock unlocks, the saver the full idle time after it, and a key ends it; locked
#                   over the saver, the saver gives way
#   gnome-blank-lock  README's GNOME line as written (`orrery-watch --enable`), gnome-session, and
#                   GNOME's own blank and lock after Screen Blank, 8 s: the saver starts after the
#                   default 4 s, GNOME locks over it at 8 s and the saver gives way; keys at the
#                   lock start no saver; the password typed unlocks, and the saver starts the full
#                   idle time after it. Root only, as gnome-session
#   installed-gnome the Debian package installed, README's GNOME line as written (the same as its
#                   Plasma line) turns the watcher on, with GNOME's Screen Blank at 8 s; at login
#                   gnome-session starts /usr/bin/orrery-watch, which starts the installed saver
#                   over the overview after the default idle time, 4 s, a minute before the blank
#                   (half of it, the blank being under two minutes); a key ends it. Takes the
#                   package lock of the other installed-package tests (tests/packaging)
# Each watcher checks that it names the lock it asks.
# WATCH, SAVER and ENTRY are the built watcher, saver and packaged autostart entry (for
# installed-gnome: the package, the built saver and README.md);
# DESKTOP_CLIENT is tests/watch/desktop_client.c's program, KWin's input and inhibitor. Exits 77
# (skipped) when the desktop or python3-dbus is missing, and for gnome-session when not root
# (gnome-session needs a /tmp of its own, which takes a mount namespace). Everything it starts it
# ends by PID.
set -u
scenario=$1
here=$(dirname "$(readlink -f "$0")")

case $scenario in
gnome-* | installed-gnome) kind=gnome-shell tools="gnome-shell gnome-session gnome-screenshot gdbus" ;;
kwin*) kind=kwin tools="kwin_wayland wayland-info" ;;
esac
for tool in $tools dbus-daemon convert compare; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
PATH=/usr/bin:/bin python3 -c 'import dbus' 2>/dev/null || { echo "python3-dbus missing: skipped"; exit 77; }
if [[ $scenario == *-lock ]]; then
    [[ $scenario != gnome-blank-lock ]] || command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate missing: skipped"; exit 77; }
    PATH=/usr/bin:/bin python3 -c 'import dbusmock' 2>/dev/null || { echo "python3-dbusmock missing: skipped"; exit 77; }
    [[ $kind == kwin ]] || command -v gjs >/dev/null || { echo "gjs (GNOME's org.gnome.ScreenSaver) missing: skipped"; exit 77; }
    [[ $kind == gnome-shell ]] || ls /usr/lib/*/libexec/kscreenlocker_greet >/dev/null 2>&1 ||
        { echo "KDE's screen locker greeter (plasma-workspace) missing: skipped"; exit 77; }
    desktop_lockable=true
fi
[[ $scenario == gnome-session* || $scenario == gnome-blank-lock ]] && (($(id -u) != 0)) && { echo "needs root for gnome-session's private /tmp: skipped"; exit 77; }
if [[ $scenario == gnome-session || $scenario == installed-gnome || $scenario == gnome-blank-lock ]] && ! gnome-session --help 2>/dev/null | grep -q -- --builtin; then
    echo "gnome-session has no --builtin (48 on): it starts a session only under systemd's user manager, which this test does not run: skipped"
    exit 77
fi

if [[ $scenario == installed-* ]]; then
    source "$here/../packaging/installed_host.sh"
    need_root "$@"
    host_test_start "$2" "$3"
    install_package "$2"
fi
source "$here/../../scripts/lib/private-desktop.sh"
source "$here/watch_session.sh"
trap 'desktop_stop; [[ $scenario != installed-* ]] || host_test_cleanup' EXIT
desktop_start "$kind" || fail "$kind did not start"
folder=$desktop_dir
if [[ $scenario == installed-* ]]; then
    prefix=/usr saver_program=/usr/libexec/xscreensaver/orrery
else
    watch_install "$2" "$3" "$4"
fi

# The client that gives input and holds the inhibitor, reading its commands from a FIFO that
# this shell keeps open as file descriptor 7.
mkfifo -m 600 "$folder/commands"
(($(id -u) == 0)) && chown nobody:nogroup "$folder/commands"
if [[ $kind == kwin ]]; then
    client=$folder/desktop_client
    install -m 755 "$5" "$client"
else
    client=$folder/gnome_session_client.py
    install -m 755 "$here/gnome_session_client.py" "$client"
fi
private_desktop_as_user
"${private_desktop_user[@]}" "$client" <"$folder/commands" >"$folder/client.out" 2>&1 &
desktop_pids+=($!)
exec 7>"$folder/commands"
await 20 grep -qx ready "$folder/client.out" || fail "the desktop client did not start: $(cat "$folder/client.out")"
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
    desktop_shot "$folder/first.png" || return 1
    read -r black white < <(picture_counts "$folder/first.png")
    echo "black share $black, $white white pixels" >"$folder/counts"
    # GNOME Shell's banner for a session without GDM ("Screen Lock disabled") covers 4 % at the top.
    awk -v black="$black" -v white="$white" 'BEGIN { exit !(black > 0.8 && white > 200) }' || return 1
    desktop_shot "$folder/second.png" || return 1
    changed=$(compare -metric AE "$folder/first.png" "$folder/second.png" null: 2>&1)
    echo "black share $black, $white white pixels, $changed changed in the next screenshot" >"$folder/counts"
    [[ $changed =~ ^[0-9]+$ && $changed -gt 20 ]]
}

# KWin 6 takes screenshots only while it composites with OpenGL, which its virtual backend does
# not do without a GPU: there the saver is seen to start and end, not its picture.
shots=true
if [[ $kind == kwin ]] && ! desktop_call --dest org.kde.KWin --object-path /org/kde/KWin/ScreenShot2 \
        --method org.freedesktop.DBus.Introspectable.Introspect 2>/dev/null | grep -q org.kde.KWin.ScreenShot2; then
    echo "KWin offers no screenshot (it composites without OpenGL): the saver's picture is not checked"
    shots=false
fi

# rounds END-ACTION...: for each action, the watcher starts the saver, whose picture covers the
# monitor, and the action ends it.
rounds() {
    local round=0 action saver
    for action in "$@"; do
        round=$((round + 1))
        await 30 saver_running || fail "round $round: no saver 30 s after the idle time; the watcher printed: $(cat "$folder/watcher.out")"
        saver=$(saver_pids)
        if $shots; then
            await 40 picture || fail "round $round: no moving white circles on black: $(cat "$folder/counts"); the watcher printed: $(cat "$folder/watcher.out")"
            echo "round $round: $(cat "$folder/counts")"
            eval "$action"
        else
            # Nothing shows when the saver has the keyboard: the action comes again each second.
            again() { eval "$action"; await 1 eval '! kill -0 "$saver" 2>/dev/null'; }
            await 15 again
        fi
        await 15 eval '! kill -0 "$saver" 2>/dev/null' || fail "round $round: the saver still runs 15 s after '$action'"
    done
}

# inhibited IDLE: with the inhibitor held no saver starts in twice the idle time; let go, the
# saver starts after the full idle time, counted from then.
inhibited() {
    local after
    # The idle time counts from the last input: the key, then the inhibitor at once.
    send key 42
    send inhibit
    sleep $(($1 * 2 + 1))
    saver_running && fail "the saver started while an inhibitor was held"
    # No input since: had the idle time counted on while inhibited, the saver would start at once.
    # The time is taken before the command, which the client carries out after it.
    local released=${EPOCHREALTIME//[.,]/}
    send uninhibit
    await 30 saver_running || fail "no saver 30 s after the inhibitor was let go: $(cat "$folder/watcher.out" 2>/dev/null)"
    after=$(((${EPOCHREALTIME//[.,]/} - released) / 100000))
    # KWin keeps the time on Qt's coarse timers, which may fire up to 5 % early; tenths are cut.
    ((after >= $1 * 95 / 10 - 1)) || fail "the saver started $((after / 10)).$((after % 10)) s after the inhibitor was let go, before the idle time of $1 s"
    echo "passed: the saver started $((after / 10)).$((after % 10)) s after the inhibitor was let go (idle time $1 s)"
}

# The desktop's screen saver service, which is active while the screen is locked.
if [[ $kind == kwin ]]; then
    screen_saver=(--dest org.freedesktop.ScreenSaver --object-path /ScreenSaver) screen_saver_interface=org.freedesktop.ScreenSaver
    lock_name="KDE's org.freedesktop.ScreenSaver"
else
    screen_saver=(--dest org.gnome.ScreenSaver --object-path /org/gnome/ScreenSaver) screen_saver_interface=org.gnome.ScreenSaver
    lock_name="GNOME Shell's org.gnome.ScreenSaver"
fi
locked() { [[ $(desktop_call "${screen_saver[@]}" --method $screen_saver_interface.GetActive 2>&1) == "(true,)" ]]; }
unlocked() { [[ $(desktop_call "${screen_saver[@]}" --method $screen_saver_interface.GetActive 2>&1) == "(false,)" ]]; }
lock_screen() {
    desktop_call "${screen_saver[@]}" --method $screen_saver_interface.Lock >/dev/null || fail "$screen_saver_interface.Lock failed"
    await 20 locked || fail "not locked 20 s after $screen_saver_interface.Lock"
}

# behind_lock IDLE: locked, no saver starts, though a key at the lock (Shift) starts an idle
# period three times over, each waited out.
behind_lock() {
    local round
    for round in 1 2 3; do
        send key 42
        sleep $(($1 + 2))
        saver_running && fail "a saver started behind the lock, $(($1 + 2)) s after key $round there: $(cat "$folder/watcher.out")"
        locked || fail "the screen is no longer locked"
    done
    echo "no saver behind the lock in three idle periods begun by keys there"
}

# unlocked_by IDLE HOW ACTION: ACTION unlocks the screen; the saver starts no sooner than the
# full idle time after it (counted from before ACTION: the last input is in it, if any) and shows.
unlocked_by() {
    local before after
    before=${EPOCHREALTIME//[.,]/}
    eval "$3"
    await 20 unlocked || fail "still locked 20 s after $2"
    await 30 saver_running || fail "no saver 30 s after $2: $(cat "$folder/watcher.out")"
    after=$(((${EPOCHREALTIME//[.,]/} - before) / 100000))
    ((after >= $1 * 95 / 10 - 1)) || fail "the saver started $((after / 10)).$((after % 10)) s after $2, before the idle time of $1 s"
    echo "unlocked by $2: the saver started $((after / 10)).$((after % 10)) s after it (idle time $1 s)"
    rounds "send key 30"
}

# await_lock_over_saver SECONDS: a saver starts within the time, the screen locks over it (the
# desktop's own lock, or one asked for now where none comes within the time) and it gives way.
await_lock_over_saver() {
    local saver
    await "$1" saver_running || fail "no saver $1 s after the last input: $(cat "$folder/watcher.out")"
    saver=$(saver_pids)
    if [[ $scenario == gnome-blank-lock ]]; then
        await 30 locked || fail "GNOME did not lock 30 s after the saver started"
    else
        # Past the saver's wait for the keyboard: still running, it has it, and shows.
        sleep 3
        kill -0 "$saver" 2>/dev/null || fail "the saver ended before the lock: $(cat "$folder/watcher.out")"
        lock_screen
    fi
    await 15 eval '! kill -0 "$saver" 2>/dev/null' || fail "the saver still runs 15 s after the lock came over it"
    echo "locked over the saver, which gave way"
}

overview_active() {
    desktop_call --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive
}

case $scenario in
gnome-overview)
    # GNOME Shell 48 opens it a moment after its idle monitor answers.
    await 20 eval '[[ $(overview_active) == "(<true>,)" ]]' || fail "GNOME Shell did not start in its overview: $(overview_active)"
    desktop_spawn watcher "$prefix/bin/orrery-watch" --idle 2
    # The first move brings the pointer onto the saver's surface; the second travels 10 pixels.
    rounds "send key 30" "send move 1 0; send move 10 0"
    [[ -z $(watch_lines "$folder/watcher.out") ]] || fail "the watcher said more than its start-up line: $(cat "$folder/watcher.out")"
    kill "$desktop_bus_pid"
    await 10 eval '! kill -0 "$watcher" 2>/dev/null' || fail "the watcher still runs 10 s after the session bus went"
    wait "$watcher"
    status=$?
    lines=$(watch_lines "$folder/watcher.out")
    [[ $status -eq 1 && $(wc -l <<<"$lines") -eq 1 && $lines == *"lost the session bus"* ]] ||
        fail "after the bus went the watcher exited $status and printed: $lines"
    echo "passed: $lines"
    ;;
gnome-session)
    desktop_run "$prefix/bin/orrery-watch" --enable --idle 4 >"$folder/enable.out" 2>&1 ||
        fail "--enable failed: $(cat "$folder/enable.out")"
    entry=$folder/.config/autostart/orrery-watch.desktop
    desktop-file-validate "$entry" || fail "the entry --enable wrote is not valid: $(cat "$entry")"
    desktop_session orrery-test org.gnome.SettingsDaemon.ScreensaverProxy
    proxy_up() {
        [[ $(desktop_call --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.NameHasOwner org.freedesktop.ScreenSaver 2>/dev/null) == "(true,)" ]]
    }
    await 30 proxy_up || fail "no screen saver proxy on the bus: $(tail -n 20 "$folder/session.out")"
    watchers() { pgrep -u nobody -f "^$prefix/bin/orrery-watch --idle 4\$"; }
    await 30 watchers >/dev/null || fail "gnome-session did not start the watcher from $entry: $(tail -n 20 "$folder/session.out")"
    inhibited 4
    ;;
gnome-lock | kwin-lock)
    # Locked before the watcher starts: the idle time is past already, and GNOME's idle monitor
    # says so at once.
    lock_screen
    desktop_spawn watcher "$prefix/bin/orrery-watch" --idle 3
    await 20 grep -q "orrery-watch: starting .* unless $lock_name says the screen is locked" "$folder/watcher.out" ||
        fail "the watcher does not ask $lock_name: $(cat "$folder/watcher.out")"
    behind_lock 3
    if [[ $kind == gnome-shell ]]; then
        # Escape raises the curtain, and the prompt takes the password.
        unlocked_by 3 "the password typed" "send key 1; send type $desktop_password"
        lock_screen
        sleep 4
        saver_running && fail "a saver started behind the second lock"
    fi
    unlocked_by 3 "logind's Unlock" "desktop_logind Unlock >/dev/null"
    await_lock_over_saver 30
    [[ -z $(watch_lines "$folder/watcher.out") ]] || fail "the watcher said more than its start-up line: $(cat "$folder/watcher.out")"
    echo passed
    ;;
gnome-blank-lock)
    readme=$(dirname "$here")/../README.md
    line=$(sed -n '/^### GNOME$/,/^### /p' "$readme" | sed -n '/^```sh$/,/^```$/p' | grep -v '^```')
    [[ $line == "orrery-watch --enable" ]] || fail "README's GNOME section turns the watcher on with '$line'"
    for setting in "session idle-delay 8" "screensaver lock-enabled true" "screensaver lock-delay 0"; do
        # shellcheck disable=SC2086
        desktop_run gsettings set org.gnome.desktop.${setting%% *} ${setting#* } || fail "cannot set $setting"
    done
    desktop_run sh -c "PATH=$prefix/bin:\$PATH; $line" >"$folder/enable.out" 2>&1 || fail "'$line' failed: $(cat "$folder/enable.out")"
    desktop_session orrery-test org.gnome.SettingsDaemon.ScreensaverProxy
    started() { grep -q "orrery-watch: starting .* after 4 s .* unless $lock_name says" "$folder/session.out"; }
    await 30 started ||
        fail "gnome-session did not start the watcher, with 4 s and GNOME's lock: $(grep orrery-watch "$folder/session.out")"
    # The watcher's lines go to gnome-session's output.
    grep orrery-watch "$folder/session.out" >"$folder/watcher.out"
    await_lock_over_saver 40
    behind_lock 4
    unlocked_by 4 "the password typed" "send key 1; send type $desktop_password"
    echo "passed: $line; $(grep 'orrery-watch: starting' "$folder/session.out")"
    ;;
installed-gnome)
    # README's line for GNOME, and the same for Plasma, whose autostart folder is the same.
    readme=$4
    readme_line() { sed -n "/^### $1\$/,/^### /p" "$readme" | sed -n '/^```sh$/,/^```$/p' | grep -v '^```'; }
    line=$(readme_line GNOME)
    [[ $line == "orrery-watch --enable" ]] || fail "README's GNOME section turns the watcher on with '$line'"
    [[ $(readme_line "KDE Plasma") == "$line" ]] || fail "README's Plasma line differs: $(readme_line "KDE Plasma")"
    desktop_run gsettings set org.gnome.desktop.session idle-delay 8 || fail "cannot set GNOME's Screen Blank"
    desktop_run sh -c "$line" >"$folder/enable.out" 2>&1 || fail "'$line' failed: $(cat "$folder/enable.out")"
    grep -qx 'Exec=/usr/bin/orrery-watch' "$folder/.config/autostart/orrery-watch.desktop" ||
        fail "'$line' wrote: $(cat "$folder/.config/autostart/orrery-watch.desktop")"
    desktop_session orrery-test org.gnome.SettingsDaemon.ScreensaverProxy
    watchers() { pgrep -u nobody -x orrery-watch; }
    await 30 watchers >/dev/null || fail "gnome-session did not start the watcher: $(tail -n 20 "$folder/session.out")"
    # Its lines go to gnome-session's output.
    await 20 grep -q 'orrery-watch: starting /usr/libexec/xscreensaver/orrery after 4 s' "$folder/session.out" ||
        fail "the watcher did not start with the idle time before GNOME's blank: $(grep orrery-watch "$folder/session.out")"
    cp "$folder/session.out" "$folder/watcher.out"
    rounds "send key 30"
    echo "passed: $line; $(grep 'orrery-watch: starting' "$folder/session.out")"
    ;;
kwin)
    desktop_spawn watcher "$prefix/bin/orrery-watch" --idle 2
    await 20 grep -q 'ext_idle_notifier_v1' "$folder/watcher.out" || fail "the watcher does not use ext_idle_notifier_v1: $(cat "$folder/watcher.out")"
    rounds "send key 30" "send key 57"
    [[ -z $(watch_lines "$folder/watcher.out") ]] || fail "the watcher said more than its start-up line: $(cat "$folder/watcher.out")"
    echo passed
    ;;
kwin-inhibit)
    desktop_spawn watcher "$prefix/bin/orrery-watch" --idle 3
    await 20 grep -q 'ext_idle_notifier_v1' "$folder/watcher.out" || fail "the watcher does not use ext_idle_notifier_v1: $(cat "$folder/watcher.out")"
    inhibited 3
    ;;
esac
