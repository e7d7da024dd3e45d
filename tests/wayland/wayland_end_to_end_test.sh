#!/usr/bin/env bash
# The saver under real Wayland compositors, started as swayidle starts it (the compositor's child):
#   wayland_end_to_end_test.sh SCENARIO SAVER VIRTUAL_POINTER
# SCENARIO is picture, cursor, fps, geometry, hotplug, weston, scale-2, scale-1.5, rescale,
# kwin-scale-2, kwin-scale-1.5, focus-outputs, swaylock, second-saver, or one of the ways to end
# it in the table below.
# sway runs on its headless backend with Xwayland disabled (scripts/lib/private-wayland.sh);
# VIRTUAL_POINTER gives its seat the pointer that sway's own seat commands then move and click.
# Exits 77 (skipped) when sway, grim, wtype, swaylock or ImageMagick is missing. Everything it starts it
# ends by PID.
set -u
scenario=$1
saver_program=$2
pointer_tool=$3
here=$(dirname "$(readlink -f "$0")")

for tool in sway swaymsg grim wtype swaylock convert compare python3; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

source "$here/../../scripts/lib/private-wayland.sh"
trap wayland_stop EXIT
fail() { echo "FAIL ($scenario): $*" >&2; exit 1; }

saver_said() { cat "$wayland_dir"/saver.err "$wayland_dir"/saver.out 2>/dev/null; }

# session MODE... -- SAVER-ARGUMENTS...: a fresh sway with those outputs (wayland_start) and a
# pointer at the middle of the first, and the saver started in it; saver is its PID.
session() {
    local sizes=()
    while [[ $1 != -- ]]; do sizes+=("$1"); shift; done
    shift
    wayland_start "${sizes[@]}" || fail "sway did not start"
    start_devices
    local width height
    read -r width height < <(wayland_points "${sizes[0]}")
    wayland_msg seat seat0 cursor set $((width / 2)) $((height / 2)) >/dev/null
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

# line_counts OUTPUT: "WHITE THICK" for the output's screenshot: its near-white pixels, and those
# of them whose eight neighbours are all near white too. Lines a pixel or two wide and 3-pixel
# dots have almost none of the second kind; a picture the compositor scaled up has thousands.
line_counts() {
    wayland_shot "$wayland_dir/lines.png" "$1" || return 1
    convert "$wayland_dir/lines.png" -colorspace gray -threshold 50% -format '%[fx:round(mean*w*h)] ' -write info: \
        -morphology Erode Square:1 -format '%[fx:round(mean*w*h)]\n' info:
}

# thin_as OUTPUT REFERENCE: OUTPUT's picture is drawn as finely as REFERENCE's, an output of the
# same pixels at scale 1: about as many white pixels, and few more thick ones.
thin_as() {
    local white thick reference_white reference_thick
    read -r white thick < <(line_counts "$1") && read -r reference_white reference_thick < <(line_counts "$2") || return 1
    echo "$1: $white white, $thick thick; $2: $reference_white white, $reference_thick thick" >"$wayland_dir/lines.counts"
    ((white * 2 < reference_white * 3 && thick < 2 * reference_thick + 100))
}

# buffers_sized LOG SIZE: every wl_shm buffer the saver made (in its protocol log) is SIZE, the
# outputs' pixels.
buffers_sized() {
    local sizes
    sizes=$(grep -oE -- "-> wl_shm_pool$id\.create_buffer\(new id wl_buffer$id, [0-9]+, [0-9]+, [0-9]+" "$1" |
        awk -F', ' '{ print $3 "x" $4 }' | sort -u)
    [[ -n $sizes ]] || fail "the saver made no wl_shm buffer"
    [[ $sizes == "$2" ]] || fail "buffers of $(tr '\n' ' ' <<<"$sizes")on outputs of $2 pixels"
}

# logged LOG PATTERN DESCRIPTION: the saver's protocol log has a request matching PATTERN.
logged() {
    grep -qE -- "-> $2" "$1" || fail "no $3 in the saver's protocol log: $(grep -E 'set_buffer_scale|set_destination' "$1" | head -n 4)"
}

ended() { [[ -s $wayland_dir/saver.status ]]; }

# commits: the commits in the saver's protocol log.
commits() { grep -cE -- "-> wl_surface$id\.commit\(" "$wayland_dir/saver.err"; }

# screen_is_picture OUTPUT...: 300 frames a surface later, with the saver stopped, each output's
# screenshot is, pixel for pixel, one of the pictures the saver shares with sway
# (shared_pictures.py): sway's copy of a surface, made only from what each commit damaged, has no
# trail and no missing piece. Needs the protocol log (saver_env=(WAYLAND_DEBUG=client)).
screen_is_picture() {
    local wanted=$(($(commits) + 300 * $#))
    await 60 eval '(($(commits) >= wanted))' || fail "the saver made $(commits) commits, not $wanted, in 60 s"
    kill -STOP "$saver"
    # sway may still be drawing the last commit.
    shows_picture() {
        local output shots=()
        for output in "$@"; do
            wayland_shot "$wayland_dir/$output-stopped.png" "$output" || return 1
            shots+=("$wayland_dir/$output-stopped.png")
        done
        python3 "$here/shared_pictures.py" "$saver" "${shots[@]}" >"$wayland_dir/shared.txt" 2>&1
    }
    await 20 shows_picture "$@" || { kill -CONT "$saver"; fail "sway does not show the saver's picture: $(cat "$wayland_dir/shared.txt")"; }
    kill -CONT "$saver"
}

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
key          | wayland_type a                          | exit 0      | 4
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
    # Each output its own full-screen picture, and after hundreds of frames it is the saver's last.
    saver_env=(WAYLAND_DEBUG=client)
    session 1280x800 1024x768 -- --fullscreen
    await_picture HEADLESS-1 HEADLESS-2
    [[ $(output_views HEADLESS-1 HEADLESS-2) == "1 1 " ]] || fail "the saver's toplevels per output: $(output_views HEADLESS-1 HEADLESS-2)"
    screen_is_picture HEADLESS-1 HEADLESS-2
    kill -TERM "$saver"
    ;;
rescale)
    # The first output goes to scale 2 while the saver runs: its buffers keep the output's
    # pixels, declared at scale 2, and sway shows the saver's pictures on both outputs whole.
    saver_env=(WAYLAND_DEBUG=client)
    session 1280x800 1024x768 -- --fullscreen
    await_picture HEADLESS-1 HEADLESS-2
    wayland_msg output HEADLESS-1 scale 2 >/dev/null
    log=$wayland_dir/saver.err
    await 20 grep -qE -- "-> wl_surface$id\.set_buffer_scale\(2\)" "$log" || fail "no set_buffer_scale(2) after the output's scale changed"
    screen_is_picture HEADLESS-1 HEADLESS-2
    kill -TERM "$saver"
    expect_end "signal 15"
    sizes=$(grep -oE -- "-> wl_shm_pool$id\.create_buffer\(new id wl_buffer$id, [0-9]+, [0-9]+, [0-9]+" "$log" |
        awk -F', ' '{ print $3 "x" $4 }' | sort -u | tr '\n' ' ')
    [[ $sizes == "1024x768 1280x800 " ]] || fail "buffers of $sizes on outputs of 1280x800 and 1024x768 pixels"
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
scale-2 | scale-1.5)
    # A scaled output beside an unscaled one of the same pixels: the buffers have those pixels on
    # both, declared at scale 2, or at 1.5 through a viewport of the output's 960x600 points from
    # the first buffer on, and the scaled output's picture is as fine as the other's. (The pointer stays on the scaled
    # output: headless sway 1.7 stops drawing both outputs while it is on the other.)
    saver_env=(WAYLAND_DEBUG=client)
    if [[ $scenario == scale-2 ]]; then
        pixels=1280x720
        session "$pixels scale 2" "$pixels" -- --fullscreen
    else
        pixels=1440x900
        session "$pixels scale 1.5" "$pixels" -- --fullscreen
    fi
    await_picture HEADLESS-1 HEADLESS-2
    await 20 thin_as HEADLESS-1 HEADLESS-2 || fail "the scaled output's picture is coarser: $(cat "$wayland_dir/lines.counts")"
    # Beside an output at 1.5, headless sway 1.7 showed the unscaled output resampled or stale,
    # though the saver's buffers for it were right: only the scaled one is held to its buffer.
    if [[ $scenario == scale-2 ]]; then
        screen_is_picture HEADLESS-1 HEADLESS-2
    else
        screen_is_picture HEADLESS-1
    fi
    kill -TERM "$saver"
    expect_end "signal 15"
    log=$wayland_dir/saver.err
    buffers_sized "$log" "$pixels"
    if [[ $scenario == scale-2 ]]; then
        logged "$log" "wl_surface$id\.set_buffer_scale\(2\)" "set_buffer_scale(2)"
    else
        logged "$log" "wp_viewport$id\.set_destination\(960, 600\)" "viewport of 960x600"
        # sway sizes the surface only after its first buffer, so the output's logical size from
        # xdg-output must size that one: a first buffer at scale 2 makes a surface of 720x450
        # that sway centres, and resizing it moves the pointer across it, which ends the saver.
        ! grep -qE -- "-> wl_surface$id\.set_buffer_scale\(2\)" "$log" ||
            fail "a buffer at scale 2 on the output at 1.5, before the viewport: $(grep -E 'set_buffer_scale|set_destination' "$log" | head -n 4)"
    fi
    ;;
kwin-scale-2 | kwin-scale-1.5)
    # KWin's virtual output scaled: 2560x1600 pixels at 2, 1440x900 at 1.5, where KWin offers
    # fractional scales and a viewporter. The buffers have the output's pixels from the first
    # on; KWin shows no picture to a test without more of Plasma, so the protocol log tells.
    command -v kwin_wayland >/dev/null && command -v dbus-run-session >/dev/null || { echo "KWin missing: skipped"; exit 77; }
    saver_env=(WAYLAND_DEBUG=client)
    if [[ $scenario == kwin-scale-2 ]]; then
        pixels=2560x1600
        wayland_start_kwin 1280x800 2 || fail "KWin did not start"
    else
        pixels=1440x900
        wayland_start_kwin 960x600 1.5 || fail "KWin did not start"
    fi
    start_saver --fullscreen
    log=$wayland_dir/saver.err
    drawn() { (($(grep -cE -- "-> wl_surface$id\.commit\(" "$log") > 10)); }
    await 40 drawn || fail "the saver drew no frames under KWin: $(tail -n 5 "$log")"
    kill -TERM "$saver"
    expect_end "signal 15"
    buffers_sized "$log" "$pixels"
    if [[ $scenario == kwin-scale-2 ]]; then
        logged "$log" "wl_surface$id\.set_buffer_scale\(2\)" "set_buffer_scale(2)"
    else
        logged "$log" "wp_viewport$id\.set_destination\(960, 600\)" "viewport of 960x600"
    fi
    ;;
focus-outputs)
    # Keyboard focus moved by sway from one output's surface to the other's: the saver runs on,
    # and a key on the second ends it. (The pointer stays where it is: moved onto the other
    # output, it would end the saver.) sway 1.7 focuses the first output's surface at the start,
    # sway 1.10 the second's.
    saver_env=(WAYLAND_DEBUG=client)
    session 1280x800 1024x768 -- --fullscreen
    await_picture HEADLESS-1 HEADLESS-2
    wayland_msg mouse_warping none >/dev/null
    unfocused=$(wayland_msg -t get_outputs -r | python3 -c 'import json, sys; print(*[o["name"] for o in json.load(sys.stdin) if not o["focused"]])')
    [[ $unfocused == HEADLESS-[12] ]] || fail "not one unfocused output but: '$unfocused'"
    wayland_msg focus output "$unfocused" >/dev/null
    focus_moved() { grep -E "wl_keyboard$id\.(enter|leave)\(" "$wayland_dir/saver.err" | grep -A1 -E '\.leave\(' | grep -qE '\.enter\('; }
    await 10 focus_moved || fail "sway sent no leave and enter: $(grep -E "wl_keyboard$id\.(enter|leave)" "$wayland_dir/saver.err")"
    expect_running 1.5 "the focus moved to the other output's surface"
    wayland_type a
    expect_end "exit 0"
    ;;
swaylock)
    # A locker started over the saver (sway 1.7: swaylock takes the input inhibitor, and the
    # saver's surface loses the keyboard focus) ends it; the lock stays.
    saver_env=(WAYLAND_DEBUG=client)
    session 1280x800 1024x768 -- --fullscreen
    await_picture HEADLESS-1 HEADLESS-2
    # Under a name of its own: README's swayidle line looks for a swaylock of the same user,
    # and the package test's runs as this one's does.
    locker=$wayland_dir/test-locker
    install -m 755 "$(command -v swaylock)" "$locker" || fail "cannot copy swaylock"
    wayland_spawn lock "$locker" --color 336699
    expect_end "exit 0"
    kill -0 "$lock" 2>/dev/null || fail "swaylock ended: $(cat "$wayland_dir/lock.out")"
    grep -qE "^\[ *[0-9.]+\] +${queue}wl_keyboard$id\.leave\(" "$wayland_dir/saver.err" || fail "the saver got no wl_keyboard.leave"
    ;;
second-saver)
    # A second saver takes the screen: the first gives way, the second runs until a key.
    session 1280x800 1024x768 -- --fullscreen
    await_picture HEADLESS-1 HEADLESS-2
    wayland_exec second "$wayland_dir/$(basename "$saver_program")" --fullscreen || fail "the second saver did not start"
    expect_end "exit 0"
    saver=$second
    await_picture HEADLESS-1 HEADLESS-2
    [[ $(output_views HEADLESS-1 HEADLESS-2) == "1 1 " ]] || fail "the second saver's toplevels per output: $(output_views HEADLESS-1 HEADLESS-2)"
    wayland_type a
    await 15 test -s "$wayland_dir/second.status" || fail "the second saver still runs 15 s after a key"
    [[ $(cat "$wayland_dir/second.status") == "exit 0" ]] || fail "the second saver ended with $(cat "$wayland_dir/second.status")"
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
