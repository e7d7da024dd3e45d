# shellcheck shell=bash
# Sourced by scripts/make-snapshot, scripts/make-animation and the test that compares docs/ with
# what the saver draws now: the one place that says how each picture in docs/ is drawn, so the
# scripts and the test cannot drift apart. Both need no display.

# draw_snapshot ORRERY OUT.png: the still frame, by the command README's caption shows.
draw_snapshot() {
    "$1" --snapshot "$2"
}

# draw_animation FRAME_TOOL OUT.gif: four seconds (640x400) from 20 s in, where the snapshot is
# taken, at 25 of the saver's 100 frames a second, joined into a looping GIF of at most 2 MiB.
draw_animation() {
    local tool=$1 out=$2 frames bytes
    local size=640x400 first_step=4000 seconds=4 frames_per_second=25
    # The saver draws 100 frames of 2 steps a second: every 4th of its frames.
    local steps_apart=$((200 / frames_per_second)) largest=$((2 * 1024 * 1024))
    frames=$(mktemp -d) || return 1
    # White on black with smoothed edges: sixteen greys are enough and keep the file small.
    if "$tool" "$frames" "$size" "$first_step" $((seconds * frames_per_second)) "$steps_apart" &&
        convert -delay $((100 / frames_per_second)) -loop 0 "$frames"/frame-*.png \
            -colorspace gray -colors 16 -layers OptimizeTransparency "$frames/animation.gif"; then
        bytes=$(stat -c %s "$frames/animation.gif")
        if ((bytes > largest)); then
            echo "draw_animation: $bytes bytes, more than $largest" >&2
        elif mv "$frames/animation.gif" "$out"; then
            rm -rf "$frames"
            return 0
        fi
    fi
    rm -rf "$frames"
    return 1
}
