#!/usr/bin/env bash
# The Debian package under Debian's own XScreenSaver daemon, as a user's desktop runs it:
#   xscreensaver_host_test.sh DEB BUILT_ORRERY
# installs the package, makes a throw-away user (the daemon launches no hack as root), starts the
# daemon as that user on a private Xvfb, activates it, checks the picture on the root window,
# cycles to the next hack (the daemon's log must say the first ended by its SIGTERM), selects the
# entry an older package's README gave ("GL: orrery --root"), which the daemon runs in a window on
# the visual it picks for GL hacks, checks that window and its picture, and deactivates it; then
# starts the settings program, which previews the hack in its pane, and checks that picture too.
# Needs root, or sudo without a password; exits 77 (skipped) with neither, and when an orrery
# package is installed already (it would replace it).
# Everything it starts it ends by PID; it removes the user and the package it installed.
set -u
source "$(dirname "$(readlink -f "$0")")/installed_host.sh"
need_root "$@"
deb=$1
built=$2
host_test_start "$deb" "$built" xscreensaver xscreensaver-command xscreensaver-settings xwininfo
install_package "$deb"
add_user
# The programs: list in the form README.md gives a new user, Orrery its first entry; then the line
# an existing user kept from an older README, which listed the saver as a GL hack.
cat >"$home/.xscreensaver" <<'EOF'
timeout: 1:00:00
lock: False
mode: one
selected: 0
splash: False
fade: False
unfade: False
programs: \
  orrery --root \n\
  GL: orrery --root \n\
EOF
chown "$user:" "$home/.xscreensaver"

start_display

# --verbose: the daemon logs how each hack ended.
as_user xscreensaver --no-splash --verbose >"$tmp/daemon.log" 2>&1 &
daemon=$!
pids+=("$daemon")
await 60 as_user xscreensaver-command -version >/dev/null 2>&1 ||
    fail "the daemon does not answer: $(cat "$tmp/daemon.log")"

activated=$SECONDS
as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"
await 30 hack_pid >/dev/null || fail "the daemon started no orrery: $(cat "$tmp/daemon.log")"
daemon_pid=$(hack_pid | head -n1)
daemon_command=$(command_line "$daemon_pid")
daemon_window=$(tr '\0' '\n' <"/proc/$daemon_pid/environ" | grep '^XSCREENSAVER_WINDOW=')

await 30 picture_shown || fail "no circles on black after activation: black share, white pixels: $(cat "$tmp/first.counts" 2>/dev/null)"
shown=$((SECONDS - activated))
sleep 1
hack_pid >/dev/null || fail "orrery ended while the saver was active: $(cat "$tmp/daemon.log")"
picture_moved || fail "the picture did not move in 1 s: $changed pixels differ"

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

first_counts=$(cat "$tmp/first.counts") first_changed=$changed

# The GL: entry: the daemon asks xscreensaver-gl-visual (of xscreensaver-gl, where installed) for
# the visual of GL hacks, logs it, and gives the hack a window on it (on Xvfb that is the default
# visual), into which the saver draws as into any other.
cycled_pid=$(next_hack | head -n1)
as_user xscreensaver-command -select 2 >/dev/null || fail "xscreensaver-command -select 2 failed"
gl_hack() { hack_pid | grep -vxe "$daemon_pid" -e "$cycled_pid"; }
await 30 gl_hack >/dev/null || fail "the daemon started no orrery for its GL: entry: $(tail -n 5 "$tmp/daemon.log")"
gl_pid=$(gl_hack | head -n1)
gl_window=$(tr '\0' '\n' <"/proc/$gl_pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[[ -n $gl_window ]] || fail "the GL: entry's orrery has no XSCREENSAVER_WINDOW"
window_visual=$(xwininfo -id "$gl_window" | sed -n 's/^ *Visual: *//p')
# The daemon asks once, when it starts, and logs "0: xscreensaver-gl-visual: GL visual is 0x21".
gl_logged() { grep -E ": 0: xscreensaver-gl-visual: GL visual is 0x[0-9A-Fa-f]+" "$tmp/daemon.log" | tail -n1 | grep .; }
if [[ -x /usr/libexec/xscreensaver/xscreensaver-gl-visual ]]; then
    await 10 gl_logged >/dev/null ||
        fail "the daemon logged no GL visual: $(grep -F visual "$tmp/daemon.log")"
    gl_visual=$(gl_logged | sed -E 's/.*GL visual is (0x[0-9A-Fa-f]+).*/\1/')
    [[ $((window_visual)) -eq $((gl_visual)) ]] ||
        fail "the GL: entry's window $gl_window is on visual $window_visual, not the GL visual $gl_visual the daemon logged"
    gl_window_is="on the GL visual $gl_visual"
else
    gl_window_is="on visual $window_visual (xscreensaver-gl is not installed: the daemon picked no GL visual)"
fi
# Only the GL: entry's orrery runs now, so a picture that moves is its own.
cycled_gone() { ! hack_pid | grep -qx "$cycled_pid"; }
await 20 cycled_gone || fail "the cycled orrery $cycled_pid still runs 20 s after -select 2"
await 30 picture_shown || fail "no circles on black from the GL: entry: black share, white pixels: $(cat "$tmp/first.counts" 2>/dev/null)"
sleep 1
picture_moved || fail "the GL: entry's picture did not move in 1 s: $changed pixels differ"

as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate failed"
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

echo "passed: picture within $shown s of activation, $first_counts (black share, white pixels); $first_changed pixels changed in 1 s"
echo "passed: the GL: entry, in window $gl_window $gl_window_is, $(cat "$tmp/first.counts") (black share, white pixels); $changed pixels changed in 1 s"
echo "passed: the settings program's preview, $preview_size, $(cat "$tmp/pane.counts") (black share, white pixels), $pane_changed pixels changed"
echo "the daemon ran: $daemon_command ($daemon_window); it logged: $(grep -F "$ended" "$tmp/daemon.log")"
echo "the settings program ran: $preview_command"
