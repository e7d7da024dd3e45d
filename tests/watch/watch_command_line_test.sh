#!/usr/bin/env bash
# orrery-watch's command line without a desktop: bad options, no idle source, no runtime folder,
# and --enable / --disable writing and removing the user's autostart entry.
#   watch_command_line_test.sh WATCH ENTRY
# WATCH is the built watcher, ENTRY the autostart entry the package installs beside it.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The package's layout, in a folder whose name needs quoting in a desktop entry.
prefix="$tmp/my prefix"
install -D -m 755 "$1" "$prefix/bin/orrery-watch"
install -D -m 644 "$2" "$prefix/share/orrery/orrery-watch.desktop"
watch=$prefix/bin/orrery-watch
mkdir -p "$tmp/run" "$tmp/home"
chmod 700 "$tmp/run"

# run EXPECTED_CODE ARGS...: the watcher with no bus and no display, a home and a runtime folder
# of its own; its output in $tmp/out and $tmp/err.
run() {
    local expected=$1
    shift
    env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" "$@" >"$tmp/out" 2>"$tmp/err"
    local code=$?
    [[ $code -eq $expected ]] || fail "$* exited $code, expected $expected; stderr: $(cat "$tmp/err")"
}
one_line() {  # one_line STREAM TEXT: exactly one line on STREAM, holding TEXT
    [[ $(wc -l <"$tmp/$1") -eq 1 ]] && grep -qF -- "$2" "$tmp/$1" || fail "expected one line with '$2' on std$1, got: $(cat "$tmp/$1")"
}

# Each bad command line: exit 2, one line naming what is wrong.
while IFS='|' read -r arguments named; do
    [[ -n $arguments ]] || continue
    # shellcheck disable=SC2086
    run 2 "$watch" $arguments
    one_line err "$named"
done <<'EOF_CASES'
--bogus|unknown option: --bogus
extra|unknown option: extra
--idle|--idle needs a value
--idle 0|bad --idle value: '0'
--idle -5|bad --idle value: '-5'
--idle 86401|bad --idle value: '86401'
--idle 1.5|bad --idle value: '1.5'
--idle=|bad --idle value: ''
--enable --disable|cannot be given together
--disable --idle 60|--idle does not apply to --disable
--enable=yes|--enable takes no value
EOF_CASES

run 0 "$watch" --help
grep -q '^Usage: orrery-watch' "$tmp/out" || fail "--help: $(cat "$tmp/out")"

# No bus, no compositor: one line naming both, exit 1.
run 1 "$watch" --idle 60
one_line err "no idle source: GNOME: no session bus"
grep -qF "Wayland: WAYLAND_DISPLAY is not set" "$tmp/err" || fail "no idle source, without WAYLAND_DISPLAY: $(cat "$tmp/err")"
# A display that names nothing is refused before anything is watched: WAYLAND_DISPLAY as a
# path, as a name in the runtime folder, or empty; DISPLAY where there is no compositor.
while IFS='|' read -r variable value named; do
    [[ -n $variable ]] || continue
    run 1 "$variable=${value//RUN/$tmp/run}" "$watch"
    one_line err "${named//RUN/$tmp/run}"
done <<'EOF_CASES'
WAYLAND_DISPLAY|RUN/no-such-display|WAYLAND_DISPLAY names RUN/no-such-display, which is no compositor's socket
WAYLAND_DISPLAY|wayland-none|WAYLAND_DISPLAY is 'wayland-none', but RUN/wayland-none is no compositor's socket
WAYLAND_DISPLAY||WAYLAND_DISPLAY is set but empty
DISPLAY||DISPLAY is '', which names no X server here
DISPLAY|no-x-server|DISPLAY is 'no-x-server', which names no X server here
EOF_CASES
# Not a socket: a plain file in the socket's place.
touch "$tmp/run/plain-file"
run 1 WAYLAND_DISPLAY=plain-file "$watch"
one_line err "but $tmp/run/plain-file is no compositor's socket"
# A session bus without GNOME's idle monitor.
dbus-daemon --session --nofork --address="unix:path=$tmp/run/bus" >/dev/null 2>&1 &
bus_pid=$!
for _ in $(seq 100); do [[ -S $tmp/run/bus ]] && break; sleep 0.05; done
run 1 DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/run/bus" "$watch"
one_line err "GNOME: no org.gnome.Mutter.IdleMonitor on the session bus (org.freedesktop.DBus.Error.ServiceUnknown)"
kill "$bus_pid"
wait "$bus_pid" 2>/dev/null
# Without a runtime folder there is nowhere to tell one session's watcher from another's.
env -i PATH=/usr/bin:/bin HOME="$tmp/home" "$watch" >"$tmp/out" 2>"$tmp/err"
[[ $? -eq 1 ]] || fail "without XDG_RUNTIME_DIR the watcher did not exit 1"
one_line err "XDG_RUNTIME_DIR is not set"

# --enable writes the packaged entry with this watcher's path and idle time; it stays valid.
entry=$tmp/home/.config/autostart/orrery-watch.desktop
run 0 "$watch" --enable --idle 90
one_line out "on from your next login, starting the saver after 90 s without input ($entry)"
desktop-file-validate "$entry" >"$tmp/validate" 2>&1 && [[ ! -s $tmp/validate ]] || fail "the entry is not valid: $(cat "$tmp/validate")"
exec_line=$(grep '^Exec=' "$entry")
[[ $exec_line == "Exec=\"$watch\" --idle 90" ]] || fail "the entry starts $exec_line"
[[ $(grep '^TryExec=' "$entry") == "TryExec=$watch" ]] || fail "the entry's $(grep '^TryExec=' "$entry")"
diff <(grep -v -e '^Exec=' -e '^TryExec=' "$2") <(grep -v -e '^Exec=' -e '^TryExec=' "$entry") >/dev/null ||
    fail "the entry differs from the packaged one beyond Exec and TryExec: $(cat "$entry")"
# Again without --idle: the idle time it had stays, and is named.
run 0 "$watch" --enable
one_line out "starting the saver after 90 s without input"
[[ $(grep '^Exec=' "$entry") == "Exec=\"$watch\" --idle 90" ]] || fail "--enable without --idle wrote $(grep '^Exec=' "$entry")"
# XDG_CONFIG_HOME moves it; a new entry without --idle has the desktop's default.
run 0 XDG_CONFIG_HOME="$tmp/config" "$watch" --enable
[[ -f $tmp/config/autostart/orrery-watch.desktop ]] || fail "--enable did not write into XDG_CONFIG_HOME"
one_line out "starting the saver after the desktop's default idle time"
[[ $(grep '^Exec=' "$tmp/config/autostart/orrery-watch.desktop") == "Exec=\"$watch\"" ]] ||
    fail "a first --enable without --idle wrote $(grep '^Exec=' "$tmp/config/autostart/orrery-watch.desktop")"
# A folder it cannot make is named, with the real reason: one it may not write in (root may
# write anywhere, so root runs it as nobody, for whom this folder is searchable), and a file in
# a folder's place.
mkdir -m 555 "$tmp/read-only"
as_other=()
if (($(id -u) == 0)); then
    chmod 711 "$tmp"
    as_other=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
run 1 "${as_other[@]}" env XDG_CONFIG_HOME="$tmp/read-only/config" "$watch" --enable
one_line err "cannot make $tmp/read-only/config: Permission denied"
touch "$tmp/not-a-folder"
run 1 XDG_CONFIG_HOME="$tmp/not-a-folder/config" "$watch" --enable
one_line err "cannot make $tmp/not-a-folder/config: Not a directory"
run 0 "$watch" --disable
one_line out "off from your next login (removed $entry)"
[[ -e $entry ]] && fail "--disable left $entry"
run 0 "$watch" --disable
one_line out "was not on"
# A watcher with no entry beside it cannot enable itself.
install -D -m 755 "$1" "$tmp/bare/bin/orrery-watch"
run 1 "$tmp/bare/bin/orrery-watch" --enable
one_line err "cannot read the autostart entry installed beside the watcher, $tmp/bare/share/orrery/orrery-watch.desktop"
[[ -e $entry ]] && fail "a failed --enable wrote $entry"

[[ $failures -eq 0 ]] || exit 1
echo "passed"
