#!/usr/bin/env bash
# The saver under real Wayland compositors, started as swayidle starts it (the compositor's child):
#   wayland_end_to_end_test.sh SCENARIO SAVER VIRTUAL_POINTER
# SCENARIO is picture, cursor, fps, geometry, hotplug, weston, or one of the ways to end it in the table below.
# sway runs on its headless backend with Xwayland disabled (scripts/lib/private-wayland.sh);
# VIRTUAL_POINTER gives its seat the pointer that sway's own seat commands then move and click.
# Exits 77 (skipped) when sway, grim, wtype or ImageMagick is missing. Everything it starts it
# ends by PID.
set -u
scenario=$1
saver_program=$2
pointer_tool=$3
here=$(dirname "$(readlink -f "$0")")

for tool in sway swaymsg grim wtype convert compare python3; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

source "$here/../../scripts/lib/private-wayland.sh"
trap wayland_stop EXIT
fail() { echo "FAIL ($scenario): $*" >&2; exit 1; }

saver_said() { cat "$wayland_dir"/saver.err "$wayland_dir"/saver.out 2>/dev/null; }

# session SIZE... -- SAVER-ARGUMENTS...: a fresh sway with those outputs and a pointer at the
# middle of the first, and the saver started in it; saver is its PID.
session() {
    local sizes=()
    while [[ $1 != -- ]]; do sizes+=("$1"); shift; done
    shift
    wayland_start "${sizes[@]}" || fail "sway did not start"
    start_devices
    local first=${sizes[0]%@*}
    wayland_msg seat seat0 cursor set $((${first%x*} / 2)) $((${first#*x} / 2)) >/dev/null
    start_saver "$@"
}

# start_saver ARGUMENTS...: the saver as the compositor's child, with saver_env in its
# environment; saver is its PID.
saver_env=()
start_saver() {
    local copy
    copy=$(wayland_copy "$saver_program") || fail "cannot copy $saver_program"
    wayland_exec saver env "${saver_env[@]}" "$copy" "$@" || fail "the saver did not start"
}

# start_devices: a keyboard and a pointer on the seat, which has none on the headless backend, so
# that the saver has them from its start, as on a desktop.
start_devices() {
    wayland_keyboard || fail "no keyboard"
    wayland_spawn pointer "$(wayland_copy "$pointer_tool")"
    await 20 grep -q '^ready$' "$wayland_dir/pointer.out" || fail "no pointer device: $(cat "$wayland_dir/pointer.out")"
}

# await_picture OUTPUT...: each output shows the picture within 40 s.
await_picture() {
    local output
    for output in "$@"; do
        await 40 wayland_picture "$output" ||
            fail "no moving white circles on black on $output: $(cat "$wayland_dir/$output.counts" 2>/dev/null); the saver printed: $(saver_said)"
    done
}

# corner_text OUTPUT HEIGHT: the output's bottom-left corner, where the frame rate shows, has
# over 50 white pixels and none that is neither near white nor near black.
corner_text() {
    local white black other
    wayland_shot "$wayland_dir/corner.png" "$1" || return 1
    read -r white black other < <(convert "$wayland_dir/corner.png" -crop "66x40+8+$(($2 - 48))" -colorspace gray \
        -format '%[fx:round(mean*w*h)] ' \( +clone -threshold 78% -write info: +delete \) \
        \( +clone -negate -threshold 94% -write info: +delete \) -format '%[fx:w*h]\n' info: |
        awk '{ print $1, $2, $3 - $1 - $2 }')
    echo "$white white, $black black, $other other" >"$wayland_dir/corner.counts"
    [[ $white -gt 50 && $other -eq 0 ]]
}

# The client library's protocol log (WAYLAND_DEBUG=client) names an object wl_pointer@12 up to
# Wayland 1.22 and wl_pointer#12 from 1.23 on, which also puts the event queue's name in braces
# before an event.
id='[@#][0-9]+'
queue='(\{[^}]*\} +)?'

ended() { [[ -s $wayland_dir/saver.status ]]; }

# expect_end HOW [SECONDS]: the saver ends within the time, as HOW says ("exit 0", "signal 15",
# or "exit" for any exit code).
expect_end() {
    await "${2:-15}" ended || fail "the saver still runs ${2:-15} s after the $scenario; it printed: $(saver_said)"
    local status
    status=$(cat "$wayland_dir/saver.status")
    [[ $status == "$1" || ($1 == exit && $status == exit\ *) ]] || fail "the saver ended with '$status', expected '$1'; it printed: $(saver_said)"
}

expect_running() {
    sleep "$1"
    ended && fail "the saver ended ($(cat "$wayland_dir/saver.status")) after only $2; it printed: $(saver_said)"
}

# saver_views: one line per toplevel of the saver that sway shows: "OUTPUT WIDTHxHEIGHT".
saver_views() {
    wayland_msg -t get_tree -r | python3 -c '
import json, sys
def views(node, output):
    if node.get("type") == "output":
        output = node["name"]
    if node.get("pid") == int(sys.argv[1]):
        print(output, "%dx%d" % (node["window_rect"]["width"], node["window_rect"]["height"]))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        views(child, output)
views(json.load(sys.stdin), None)
' "$saver"
}

# output_views OUTPUT...: the number of the saver's toplevels on each output.
output_views() {
    local views output
    views=$(saver_views)
    for output in "$@"; do
        printf '%s ' "$(grep -c "^$output " <<<"$views")"
    done
}

# The ways to end the saver: what is done once it draws, how it must end, in how many fresh
# sessions. A key must work on the first frame of every fresh session: focus comes from sway.
pointer_travel() {
    # 4 pixels of travel (Manhattan) from where the pointer entered are tolerated, the fifth ends it.
    wayland_msg seat seat0 cursor move 2 2 >/dev/null
    expect_running 1.5 "4 pixels of pointer travel"
    wayland_msg seat seat0 cursor move 1 0 >/dev/null
}
# name       | action                                  | how it ends | fresh sessions
ending_cases='
key          | wayland_run wtype a                     | exit 0      | 4
button       | wayland_msg seat seat0 cursor press button1 | exit 0  | 1
travel       | pointer_travel                          | exit 0      | 1
close        | wayland_msg "[pid=$saver]" kill         | exit 0      | 1
sigterm      | kill -TERM "$saver"                     | signal 15   | 1
sigint       | kill -INT "$saver"                      | signal 2    | 1
compositor   | kill "$wayland_pid"                     | exit        | 1
'
trim() { sed -E 's/^ +| +$//g' <<<"$1"; }

case $scenario in
picture)
    # Each output its own full-screen picture.
    session 1280x800 1024x768 -- --fullscreen
    await_picture HEADLESS-1 HEADLESS-2
    [[ $(output_views HEADLESS-1 HEADLESS-2) == "1 1 " ]] || fail "the saver's toplevels per output: $(output_views HEADLESS-1 HEADLESS-2)"
    kill -TERM "$saver"
    ;;
hotplug)
    # Outputs that come and go: sway nested in sway, each of its outputs a window of the outer one.
    wayland_start 1920x1080 || fail "sway did not start"
    wayland_start_nested || fail "the nested sway did not start"
    start_devices
    start_saver --fullscreen
    await_picture WL-1 WL-2
    wayland_msg create_output >/dev/null
    await 20 wayland_msg -t get_outputs -r | grep -q '"WL-3"' || fail "no third output"
    await_picture WL-3
    [[ $(output_views WL-1 WL-2 WL-3) == "1 1 1 " ]] || fail "the saver's toplevels per output: $(output_views WL-1 WL-2 WL-3)"
    wayland_msg_outer '[title="- WL-2$"] kill' >/dev/null
    await 20 bash -c '! grep -q "\"WL-2\"" <<<"$1"' _ "$(wayland_msg -t get_outputs -r)" || fail "WL-2 is still there"
    expect_running 1.5 "an output went away"
    views_left() { [[ $(output_views WL-1 WL-3) == "1 1 " && $(saver_views | wc -l) == 2 ]]; }
    await 10 views_left || fail "after WL-2 went, the saver's toplevels: $(saver_views | tr '\n' ',')"
    await_picture WL-1 WL-3
    kill -TERM "$saver"
    ;;
cursor)
    # The pointer is hidden over the saver: it answers the pointer's entry with no cursor image.
    # (A screenshot cannot show it: grim -c draws no cursor under headless sway, not even over
    # the empty desktop.) The protocol log of the client library tells.
    saver_env=(WAYLAND_DEBUG=client)
    session 1280x800 1024x768 -- --fullscreen
    await_picture HEADLESS-1
    wayland_msg seat seat0 cursor move 1 0 >/dev/null
    hidden() { grep -A3 -E "^\[ *[0-9.]+\] +${queue}wl_pointer$id\.enter\(" "$wayland_dir/saver.err" | grep -qE -- "-> wl_pointer$id\.set_cursor\([0-9]+, nil, 0, 0\)"; }
    await 20 hidden || fail "no set_cursor with no surface after the pointer entered: $(grep -A3 -E "wl_pointer$id\.enter" "$wayland_dir/saver.err" | head -n 8)"
    kill -TERM "$saver"
    ;;
format)
    # The buffers sway gets are XRGB8888 (wl_shm format 1), the 24-bit picture X11 shows: EGL
    # offers 10-bit configurations first, which sway's pixman renderer also takes.
    saver_env=(WAYLAND_DEBUG=client)
    session 1280x800 -- --fullscreen
    await_picture HEADLESS-1
    buffers() { grep -E -- "-> wl_shm_pool$id\.create_buffer\(" "$wayland_dir/saver.err"; }
    await 20 buffers || fail "the saver made no wl_shm buffer"
    others=$(buffers | grep -vE ', 1\)$')
    [[ -z $others ]] || fail "buffers not XRGB8888: $(echo "$others" | head -n 2)"
    kill -TERM "$saver"
    ;;
fps)
    # The frame-rate text in the bottom-left corner of each output, as on X11: white on an opaque
    # black box, no grey of the circles' smooth edges in it.
    session 1280x800 1024x768 -- --fullscreen --fps
    await_picture HEADLESS-1 HEADLESS-2
    for output in HEADLESS-1:800 HEADLESS-2:768; do
        name=${output%:*} height=${output#*:}
        await 40 corner_text "$name" "$height" || fail "no frame-rate text in the corner of $name: $(cat "$wayland_dir/corner.counts")"
    done
    kill -TERM "$saver"
    ;;
geometry)
    # --window --geometry: the size the saver asks for when the compositor leaves it the choice,
    # as a floating window is left it.
    wayland_start 1280x800 || fail "sway did not start"
    wayland_msg 'for_window [title="^Orrery$"] floating enable' >/dev/null
    start_saver --window --geometry 500x300
    window_size() { saver_views | awk '{ print $2 }'; }
    await 20 eval '[[ -n $(window_size) ]]' || fail "no window: $(saver_said)"
    await 10 eval '[[ $(window_size) == 500x300 ]]' || fail "the window is $(window_size), expected 500x300"
    kill -TERM "$saver"
    ;;
weston)
    # A second compositor: weston's headless backend, one output, its own screenshooter.
    command -v weston-screenshooter >/dev/null || { echo "weston missing: skipped"; exit 77; }
    wayland_start_weston 1024x640 || fail "weston did not start"
    start_saver --fullscreen
    await_picture weston
    kill -TERM "$saver"
    ;;
*)
    row=$(grep -E "^$scenario +\|" <<<"$ending_cases") || fail "unknown scenario"
    IFS='|' read -r _ action how runs <<<"$row"
    action=$(trim "$action") how=$(trim "$how")
    for run in $(seq "$runs"); do
        session 1280x800 1024x768 -- --fullscreen
        await_picture HEADLESS-1
        eval "$action" >/dev/null || fail "run $run: could not do: $action"
        expect_end "$how"
        wayland_stop
    done
    ;;
esac
echo "passed"
