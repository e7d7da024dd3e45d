#!/usr/bin/env bash
# The saver on a private Xvfb server, driven with xdotool.
#   x11_end_to_end_test.sh SCENARIO ORRERY X11_PROBE [WINDOW_FRAME REFERENCE.png | RESIZE_CHECK]
# Exits 77 (skipped) when Xvfb, xdotool or xwininfo is missing. Everything it starts it ends by PID.
set -u
scenario=$1
orrery=$2
probe=$3
here=$(dirname "$(readlink -f "$0")")

for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        # CONT: a stopped process would keep the signal pending and never end.
        kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() { echo "FAIL ($scenario): $*"; exit 1; }

# A display of its own (scripts/lib/private-display.sh): a number no other test's server holds or
# is still giving up, and no server reset when xdotool or the probe leaves.
source "$here/../../scripts/lib/private-display.sh"
source "$here/../../scripts/lib/await.sh"
start_xvfb() {
    private_display_start "$tmp" -screen 0 1280x800x24 -nolisten tcp || fail "Xvfb did not start"
    pids+=("$display_pid")
}
start_xvfb
unset XSCREENSAVER_WINDOW

# start_orrery NAME ARGS...: starts orrery in the background; its PID goes to the variable NAME.
start_orrery() {
    local name=$1; shift
    "$orrery" "$@" 2>"$tmp/$name.err" &
    local pid=$!
    pids+=("$pid")
    printf -v "$name" '%s' "$pid"
}

# wait_for_window [OTHER]: prints the id of the window titled Orrery (other than the window OTHER)
# once it is mapped. A loaded machine can take a while to bring up the first software-rendered
# frame, hence the long limit.
wait_for_window() {
    local id
    for _ in $(seq 400); do
        id=$(xdotool search --onlyvisible --name '^Orrery$' 2>/dev/null | grep -vx -- "${1:-}" | head -n1)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    # Say why, for the log: did the saver end, and what did it print?
    local state=ended
    kill -0 "${saver:-0}" 2>/dev/null && state=running
    echo "no window after 40 s; the saver has $state; it printed: $(cat "$tmp"/*.err 2>/dev/null)" >&2
    return 1
}

# wait_for_drawing WINDOW: returns once the window's picture changes, within 40 s.
wait_for_drawing() {
    local wx wy ww wh before now
    read -r wx wy ww wh < <("$probe" window "$1") || return 1
    before=$("$probe" pixels "$wx" "$wy" "$ww" "$wh")
    for _ in $(seq 400); do
        now=$("$probe" pixels "$wx" "$wy" "$ww" "$wh")
        [[ -n $now && $now != "$before" ]] && return 0
        sleep 0.1
    done
    echo "the window did not change in 40 s; the savers printed: $(cat "$tmp"/*.err 2>/dev/null)" >&2
    return 1
}

# The status bash's wait gives a process killed by SIGTERM or SIGINT (scripts/lib/exit_status.py
# tells a death by a signal from an exit with such a code).
killed_by_term=143
killed_by_int=130

# expect_exit PID CODE [SECONDS]: the process ends with CODE within the time.
expect_exit() {
    local pid=$1 expected=$2 limit=${3:-15}
    for _ in $(seq $((limit * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "process $pid still runs after $limit s"
    wait "$pid"
    local code=$?
    [[ $code -eq $expected ]] || fail "process $pid exited $code, expected $expected; printed: $(cat "$tmp"/*.err 2>/dev/null)"
}

expect_running() {
    sleep "${2:-1}"
    kill -0 "$1" 2>/dev/null || fail "process $1 ended too early: $(cat "$tmp"/*.err)"
}

# expect_picture X Y W H: white circles and dots on black in that area of the screen.
expect_picture() {
    local white black other
    read -r white black other < <("$probe" pixels "$@") || fail "cannot read the screen"
    local total=$(($3 * $4))
    [[ $white -gt 20 ]] || fail "no white in $*: $white white, $black black, $other other"
    [[ $((black * 10)) -gt $((total * 8)) ]] || fail "background in $* is not black: $black of $total"
}

# await_picture X Y W H: waits, up to 40 s, until that area shows white circles and dots on black
# and has changed since the wait began, so that it is a picture being drawn now.
await_picture() {
    local first now white black other total=$(($3 * $4))
    first=$("$probe" pixels "$@") || fail "cannot read the screen"
    for _ in $(seq 400); do
        now=$("$probe" pixels "$@")
        read -r white black other <<<"$now"
        if [[ -n $now && $now != "$first" && $white -gt 20 && $((black * 10)) -gt $((total * 8)) ]]; then
            return 0
        fi
        sleep 0.1
    done
    expect_picture "$@"
    fail "the picture in $* did not move in 40 s: $now"
}

# start_probe_host ARGS...: x11_probe makes a host window and keeps it; host is its PID and
# window the window's id, empty when none came within 5 s.
start_probe_host() {
    "$probe" "$@" >"$tmp/host-id" &
    host=$!
    pids+=("$host")
    for _ in $(seq 50); do
        [[ -s "$tmp/host-id" ]] && break
        sleep 0.1
    done
    window=$(cat "$tmp/host-id")
}

pointer_position() {
    xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'
}

case $scenario in
pointer)
    # 4 pixels of travel (Manhattan) are tolerated, the fifth ends the saver.
    start_orrery saver --window
    wait_for_window >/dev/null || fail "no window"
    read -r x y < <(pointer_position)
    xdotool mousemove $((x + 2)) $((y + 2))
    expect_running "$saver" 1.5
    xdotool mousemove $((x + 3)) $((y + 2))
    expect_exit "$saver" 0
    ;;
key)
    start_orrery saver --window
    wait_for_window >/dev/null || fail "no window"
    expect_running "$saver" 0.5
    xdotool key space
    expect_exit "$saver" 0
    ;;
button)
    start_orrery saver --window
    wait_for_window >/dev/null || fail "no window"
    expect_running "$saver" 0.5
    xdotool click 1
    expect_exit "$saver" 0
    ;;
close)
    start_orrery saver --window
    window=$(wait_for_window) || fail "no window"
    expect_running "$saver" 0.5
    "$probe" delete "$window"
    expect_exit "$saver" 0
    ;;
picture)
    # The window shows the animation, and it follows a resize.
    start_orrery saver --window
    window=$(wait_for_window) || fail "no window"
    read -r wx wy ww wh < <("$probe" window "$window")
    [[ "$ww $wh" == "1024 640" ]] || fail "window is ${ww}x$wh, expected 1024x640"
    await_picture "$wx" "$wy" 1024 640
    xdotool windowsize "$window" 400 300
    for _ in $(seq 400); do
        read -r wx wy ww wh < <("$probe" window "$window")
        [[ "$ww $wh" == "400 300" ]] && break
        sleep 0.1
    done
    expect_running "$saver" 0
    [[ "$ww $wh" == "400 300" ]] || fail "window is ${ww}x$wh after the resize"
    await_picture "$wx" "$wy" 400 300
    kill -TERM "$saver"
    expect_exit "$saver" $killed_by_term
    ;;
fullscreen)
    start_orrery saver --fullscreen
    window=$(wait_for_window) || fail "no window"
    read -r wx wy ww wh < <("$probe" window "$window")
    [[ "$wx $wy $ww $wh" == "0 0 1280 800" ]] || fail "full-screen window at $wx,$wy size ${ww}x$wh"
    await_picture 0 0 1280 800
    xdotool key Escape
    expect_exit "$saver" 0
    ;;
root)
    # Only the host's signal ends it; input does not.
    start_orrery saver --root
    await_picture 0 0 1280 800
    xdotool key space click 1 mousemove 10 10
    expect_running "$saver" 1
    kill -TERM "$saver"
    expect_exit "$saver" $killed_by_term
    ;;
host)
    # XScreenSaver's way: the window comes in XSCREENSAVER_WINDOW, the host ends it by signal.
    # The host is stopped meanwhile, so a change in its window shows that the hack is drawing.
    start_orrery host --window
    window=$(wait_for_window) || fail "no window"
    kill -STOP "$host"
    XSCREENSAVER_WINDOW=$window start_orrery hack
    wait_for_drawing "$window" || fail "the saver never drew into the host's window"
    kill -TERM "$hack"
    expect_exit "$hack" $killed_by_term
    # When the host's window goes away, the saver drawing into it ends too.
    XSCREENSAVER_WINDOW=$window start_orrery hack
    wait_for_drawing "$window" || fail "the second saver never drew into the host's window"
    kill -CONT "$host"
    xdotool key space
    expect_exit "$host" 0
    expect_exit "$hack" 0
    ;;
host-window-id)
    start_orrery host --window --geometry 500x300
    window=$(wait_for_window) || fail "no window"
    start_orrery hack --window-id "$window"
    expect_running "$hack" 1.5
    kill -INT "$hack"
    expect_exit "$hack" $killed_by_int
    # A window id that names nothing: a clear message, exit 1, no crash in Xlib.
    "$orrery" --window-id 0x7ffff0 2>"$tmp/bad.err"
    code=$?
    [[ $code -eq 1 ]] || fail "unknown window id: exit $code"
    grep -q "0x7ffff0" "$tmp/bad.err" || fail "unknown window id: $(cat "$tmp/bad.err")"
    kill -TERM "$host"
    expect_exit "$host" $killed_by_term
    ;;
host-visual)
    # A host window on a visual GLX cannot double-buffer, blue where nothing is drawn: the saver
    # draws into the window itself, all of it.
    start_probe_host single-buffered-host
    [[ -n "$window" ]] || fail "no single-buffered visual to test with"
    start_orrery hack --window-id "$window"
    await_picture 100 100 600 400
    expect_running "$hack" 0
    xwininfo -children -id "$window" | grep -q '^ *0 children\.' || fail "the saver made a window: $(xwininfo -children -id "$window")"
    kill -TERM "$hack"
    expect_exit "$hack" $killed_by_term
    ;;
host-child)
    # XScreenSaver's window on the screen's default visual: the saver draws into it, input does
    # not end it, and it ends when the host's window goes away (its client leaves).
    start_probe_host host default 600x400
    [[ -n "$window" ]] || fail "no host window"
    XSCREENSAVER_WINDOW=$window start_orrery hack --root
    wait_for_drawing "$window" || fail "the saver never drew into the host's window"
    expect_picture 0 0 600 400
    xwininfo -children -id "$window" | grep -q '^ *0 children\.' || fail "the saver made a window: $(xwininfo -children -id "$window")"
    xdotool mousemove 300 200 key space click 1
    expect_running "$hack" 1
    kill "$host"
    expect_exit "$hack" 0
    ;;
signals)
    # A host's SIGTERM or SIGINT ends the saver, once it has freed what it held, as that signal:
    # the parent that waits for it sees it killed by the signal, not a normal exit, in a window
    # of its own, on the root window and in a host's window alike.
    start_probe_host host default 600x400
    [[ -n "$window" ]] || fail "no host window"
    while read -r signal mode; do
        rm -f "$tmp"/signalled.*
        python3 "$here/../../scripts/lib/exit_status.py" "$tmp/signalled" "$orrery" $mode &
        pids+=($!)
        await 5 test -s "$tmp/signalled.pid" || fail "exit_status.py started no orrery $mode"
        signalled=$(cat "$tmp/signalled.pid")
        # Signalled while it draws, so that its handler, not the default action, meets the signal.
        case $mode in
        --root) await_picture 640 0 640 800 ;;
        --window-id*) wait_for_drawing "$window" || fail "orrery $mode never drew" ;;
        *)
            saver=$signalled
            own=$(wait_for_window) || fail "no window for orrery $mode"
            read -r wx wy ww wh < <("$probe" window "$own")
            await_picture "$wx" "$wy" "$ww" "$wh" ;;
        esac
        kill -"$signal" "$signalled"
        await 15 test -s "$tmp/signalled.status"
        status=$(cat "$tmp/signalled.status" 2>/dev/null)
        [[ $status == "signal $(kill -l "$signal")" ]] ||
            fail "orrery $mode after SIG$signal: ${status:-still running after 15 s}, expected signal $signal; printed: $(cat "$tmp/signalled.err")"
    done <<EOF
TERM --window --geometry 300x200
INT --window --geometry 300x200
TERM --root
INT --root
TERM --window-id $window
INT --window-id $window
EOF
    ;;
window-frame)
    # The frame after 1600 steps, drawn through the saver's window path and read back from the
    # window, is the committed picture (another Mesa's reference may differ in a few pixels:
    # scripts/lib/pictures-match.sh), and, to the byte, the offscreen snapshot of the same steps.
    frame=$4 reference=$5
    "$frame" 1600 640x400 "$tmp/frame.png" "$reference" 1 >"$tmp/frame.out" 2>&1
    code=$?
    if [[ $code -eq 1 ]]; then
        source "$here/../../scripts/lib/pictures-match.sh"
        matched=$(pictures_match "$reference" "$tmp/frame.png" 1) && code=0
        echo "frame against $reference: $matched" >>"$tmp/frame.out"
    fi
    [[ $code -eq 0 ]] || fail "frame differs from $reference (exit $code): $(cat "$tmp/frame.out")"
    grep -q '^window against picture: 0 differ' "$tmp/frame.out" || fail "the window does not show the picture: $(cat "$tmp/frame.out")"
    grep -q '^drawn into its own window$' "$tmp/frame.out" || fail "not the saver's own window: $(cat "$tmp/frame.out")"
    "$orrery" --snapshot "$tmp/snapshot.png" --steps 1600 --size 640x400 || fail "no snapshot"
    cmp -s "$tmp/frame.png" "$tmp/snapshot.png" || fail "the window's frame is not the snapshot: $(cat "$tmp/frame.out")"
    # In a host's window, on whatever visual the host has, the picture is the same to the pixel as
    # in the saver's own (compared after fewer steps, for time), drawn into the host itself; on a
    # 32-bit visual opaque.
    "$frame" 600 640x400 "$tmp/own.png" >"$tmp/own.out" 2>&1 || fail "no frame in the saver's own window: $(cat "$tmp/own.out")"
    for visual in default deep single argb; do
        "$frame" --host "$visual" 600 640x400 "$tmp/host-$visual.png" "$tmp/own.png" >"$tmp/host.out" 2>&1
        code=$?
        [[ $code -eq 0 ]] || fail "host window on visual $visual: frame differs (exit $code): $(cat "$tmp/host.out")"
        grep -q "^drawn into the host\$" "$tmp/host.out" || fail "host window on visual $visual: not drawn into the host: $(cat "$tmp/host.out")"
    done
    ;;
expose)
    # A window that covers the saver's for a moment, and goes: what it uncovers is the picture
    # again in the next frame, though that frame changes only what moved (the uncovered part
    # heals from the picture the saver keeps). In the saver's own window, and in a host's whose
    # magenta background would show where the saver left a part undrawn, on a server that keeps no
    # backing store, as many do not, so that the uncovered part is the saver's to draw.
    frame=$4
    bare=$(mktemp -d -p "$tmp")
    private_display_start "$bare" -screen 0 1280x800x24 -bs -nolisten tcp || fail "no Xvfb without backing store"
    pids+=("$display_pid")
    "$frame" --cover 600 640x400 "$tmp/uncovered.png" >"$tmp/expose.out" 2>&1 ||
        fail "uncovered own window: $(cat "$tmp/expose.out")"
    grep -q '^window against picture: 0 differ' "$tmp/expose.out" || fail "uncovered own window: $(cat "$tmp/expose.out")"
    "$frame" --host default --cover 600 640x400 "$tmp/uncovered-host.png" >"$tmp/expose.out" 2>&1 ||
        fail "uncovered host window: $(cat "$tmp/expose.out")"
    grep -q '^window against picture: 0 differ' "$tmp/expose.out" || fail "uncovered host window: $(cat "$tmp/expose.out")"
    ;;
visuals)
    # Any visual takes the picture, with MIT-SHM or without it (as from a server on another
    # machine, or one that cannot reach the saver's memory, here one in another IPC namespace):
    # the window shows the saver's picture exactly at 24 bits, as near as 16 bits allow, and in
    # an 8-bit colormap of its greys; and the saver says nothing about it.
    frame=$4
    while read -r depth how; do
        screen_tmp=$(mktemp -d -p "$tmp")
        extension=()
        [[ $how == no-shm ]] && extension=(-extension MIT-SHM)
        private_display_start "$screen_tmp" -screen 0 "640x400x$depth" "${extension[@]}" -nolisten tcp ||
            fail "no Xvfb at depth $depth"
        pids+=("$display_pid")
        run=("$frame" 200 320x200 "$screen_tmp/frame.png")
        [[ $how == other-ipc ]] && run=(unshare --ipc "${run[@]}")
        "${run[@]}" >"$screen_tmp/frame.out" 2>"$screen_tmp/frame.err" ||
            fail "depth $depth ($how): $(cat "$screen_tmp/frame.out" "$screen_tmp/frame.err")"
        read -r differing worst < <(sed -n 's/^window against picture: \([0-9]*\) differ, by at most \([0-9]*\)$/\1 \2/p' "$screen_tmp/frame.out")
        [[ -n $differing ]] || fail "depth $depth ($how): no comparison: $(cat "$screen_tmp/frame.out")"
        echo "depth $depth ($how): $differing pixels differ from the picture, by at most $worst"
        [[ ! -s $screen_tmp/frame.err ]] || fail "depth $depth ($how) printed: $(cat "$screen_tmp/frame.err")"
        kill "$display_pid"
        wait "$display_pid" 2>/dev/null
    done <<EOF
24 no-shm
24 other-ipc
16 shm
16 no-shm
8 shm
EOF
    ;;
resize)
    # A host window that shrinks, grows and changes shape: the scene follows it each time, and the
    # window shows the whole picture at the new size.
    check=$4
    "$check" default 640x400 320x200 800x500 300x450 >"$tmp/resize.out" 2>&1
    code=$?
    [[ $code -eq 0 ]] || fail "resize (exit $code): $(cat "$tmp/resize.out")"
    [[ $(grep -c ', window differs from the picture in 0 pixels$' "$tmp/resize.out") -eq 4 ]] || fail "resize: $(cat "$tmp/resize.out")"
    ;;
fps)
    # The frame-rate text in the bottom-left corner: white on an opaque black box, no grey of
    # the circles' smooth edges in it; the rest of the window still shows the picture.
    start_orrery saver --window --fps
    window=$(wait_for_window) || fail "no window"
    wait_for_drawing "$window" || fail "the saver never drew"
    read -r wx wy ww wh < <("$probe" window "$window")
    # The numbers come once the first whole second is over.
    for _ in $(seq 400); do
        read -r white black other < <("$probe" pixels $((wx + 8)) $((wy + wh - 48)) 66 40) || fail "cannot read the screen"
        [[ $white -gt 50 && $other -eq 0 ]] && break
        sleep 0.1
    done
    [[ $white -gt 50 && $other -eq 0 ]] || fail "no frame-rate text in the corner: $white white, $black black, $other other"
    expect_picture "$wx" "$wy" "$ww" $((wh - 60))
    kill -TERM "$saver"
    expect_exit "$saver" $killed_by_term
    ;;
delay-zero)
    # Frames back to back: at --delay 0 the saver never waits with a time limit between frames,
    # while one at a period of a second, which even a busy machine draws within, waits before its
    # frames in the same run (which shows that the counter sees the waits); and input still gets
    # through. saver_loop_counter counts both in each saver and writes "FRAMES WAITS" when it
    # ends; the key comes once the fast one has shown 20 frames, which a sanitised build on a
    # busy machine takes seconds for.
    # A sanitised build wants its own runtime first among the preloaded libraries.
    counter="$(ldd "$orrery" | awk '/libasan/ { printf "%s ", $3 }')$4"
    xdotool mousemove 20 20  # over both windows, so the key goes to the one on top
    LD_PRELOAD=$counter ORRERY_LOOP_COUNT=$tmp/paced.count start_orrery paced --window --geometry 96x60 --delay 1000000
    paced_window=$(wait_for_window) || fail "no window at --delay 1000000"
    wait_for_drawing "$paced_window" || fail "the saver at --delay 1000000 never drew"
    LD_PRELOAD=$counter ORRERY_LOOP_COUNT=$tmp/fast.count ORRERY_LOOP_MARK=$tmp/fast.mark ORRERY_LOOP_MARK_AT=20 \
        start_orrery fast --window --geometry 96x60 --delay 0
    fast_window=$(wait_for_window "$paced_window") || fail "no window at --delay 0"
    wait_for_drawing "$fast_window" || fail "the saver at --delay 0 never drew"
    await 60 test -e "$tmp/fast.mark" || fail "the saver at --delay 0 showed fewer than 20 frames in a minute"
    expect_running "$fast" 0
    xdotool key space
    expect_exit "$fast" 0
    # A key, not a signal, ends the second too: the counter writes its count at a normal exit.
    xdotool key space
    expect_exit "$paced" 0
    read -r fast_frames fast_waits <"$tmp/fast.count" || fail "no count at --delay 0"
    read -r paced_frames paced_waits <"$tmp/paced.count" || fail "no count at --delay 1000000"
    echo "--delay 0: $fast_frames frames, $fast_waits timed waits; --delay 1000000: $paced_frames frames, $paced_waits timed waits"
    [[ $paced_frames -gt 0 && $paced_waits -gt 0 ]] || fail "the counter saw no waits at --delay 1000000"
    [[ $fast_frames -ge 20 && $fast_waits -eq 0 ]] ||
        fail "--delay 0: $fast_waits timed waits between $fast_frames frames, expected none between 20 or more"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
echo "passed"
