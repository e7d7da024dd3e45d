#!/usr/bin/env bash
# Exit codes and messages of the orrery command line, without a display.
#   command_line_test.sh ORRERY
set -u
orrery=$(readlink -f "$1")
failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1  # a snapshot that should have been refused lands here, not in the build tree

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run EXPECTED_CODE ARGS...: runs orrery without a display, keeps stdout and stderr in $tmp.
run() {
    local expected=$1; shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u XSCREENSAVER_WINDOW "$orrery" "$@" >"$tmp/out" 2>"$tmp/err"
    local code=$?
    [[ $code -eq $expected ]] || fail "orrery $* exited $code, expected $expected; stderr: $(cat "$tmp/err")"
}

# Each bad argument: exit 2, one line on stderr that names it.
bad_arguments=(
    "--bogus|--bogus"
    "-q|-q"
    "extra|extra"
    "--geometry|--geometry"
    "--geometry 800|800"
    "--geometry 0x600|0x600"
    "--geometry 800x0|800x0"
    "--geometry 100000x100|100000x100"
    "--geometry 12x34x5|12x34x5"
    "--window-id|--window-id"
    "--window-id nope|nope"
    "--window-id 0|--window-id"
    "--window-id 0x1ffffffff|0x1ffffffff"
    "--window --fullscreen|--fullscreen"
    "--fullscreen --window-id 5|--window-id"
    "--fullscreen --geometry 10x10|--geometry"
    "--snapshot|--snapshot"
    "--snapshot x.png --steps|--steps"
    "--snapshot x.png --steps 0|--steps"
    "--snapshot x.png --steps -3|-3"
    "--snapshot x.png --steps 99999999999|99999999999"
    "--snapshot x.png --size 0x0|0x0"
    "--steps 5|--steps"
    "--size 10x10|--size"
    "--delay -5|-5"
    "--delay abc|abc"
    "--delay 99999999999|99999999999"
    "-delay|-delay"
    "--fps=yes|--fps"
    "--snapshot x.png --fps|--fps"
    "--snapshot x.png -no-fps|--no-fps"
    "--no-fps=1|--no-fps"
    "--wayland --root|--root"
    "--window-id 5 -wayland|--window-id"
    "--snapshot x.png --wayland|--wayland"
    "--snapshot x.png --x11|--x11"
    "--x11=1|--x11"
)
for entry in "${bad_arguments[@]}"; do
    args=${entry%|*}
    named=${entry##*|}
    # shellcheck disable=SC2086
    run 2 $args
    lines=$(wc -l <"$tmp/err")
    [[ $lines -eq 1 ]] || fail "orrery $args: $lines lines on stderr, expected 1"
    grep -qF -- "$named" "$tmp/err" || fail "orrery $args: stderr does not name '$named': $(cat "$tmp/err")"
    [[ ! -e x.png ]] || { fail "orrery $args wrote a file"; rm -f x.png; }
done

# An empty value is a bad value, not an absent one: ARGS... '' then the message names it.
empty_values=(
    "--snapshot x.png --steps|--steps value: ''"
    "--snapshot x.png --size|--size value: ''"
    "--geometry|--geometry value: ''"
    "--window --geometry|--geometry value: ''"
    "--size|--size only applies to --snapshot"
    "--window-id|--window-id value: ''"
    "--delay|--delay value: ''"
    "--snapshot|--snapshot value: ''"
)
for entry in "${empty_values[@]}"; do
    args=${entry%|*}
    named=${entry##*|}
    # shellcheck disable=SC2086
    run 2 $args ''
    lines=$(wc -l <"$tmp/err")
    [[ $lines -eq 1 ]] || fail "orrery $args '': $lines lines on stderr, expected 1"
    grep -qF -- "$named" "$tmp/err" || fail "orrery $args '': stderr does not name \"$named\": $(cat "$tmp/err")"
    [[ ! -e x.png ]] || { fail "orrery $args '' wrote a file"; rm -f x.png; }
done

XSCREENSAVER_WINDOW=garbage "$orrery" >/dev/null 2>"$tmp/err"
code=$?
[[ $code -eq 2 ]] && grep -q XSCREENSAVER_WINDOW "$tmp/err" || fail "bad XSCREENSAVER_WINDOW: exit $code, $(cat "$tmp/err")"
XSCREENSAVER_WINDOW=0x400001 "$orrery" --wayland >/dev/null 2>"$tmp/err"
code=$?
[[ $code -eq 2 && $(wc -l <"$tmp/err") -eq 1 ]] && grep -q "wayland.*XSCREENSAVER_WINDOW" "$tmp/err" \
    || fail "--wayland with XSCREENSAVER_WINDOW: exit $code, $(cat "$tmp/err")"

run 0 --help
grep -q -- "--snapshot" "$tmp/out" || fail "--help does not list --snapshot"
grep -q -- "--window-id" "$tmp/out" || fail "--help does not list --window-id"
grep -q -- "--delay MICROSECONDS" "$tmp/out" || fail "--help does not list --delay"
grep -q -- "--fps" "$tmp/out" || fail "--help does not list --fps"
grep -q -- "--no-fps" "$tmp/out" || fail "--help does not list --no-fps"
grep -q -- "--wayland" "$tmp/out" || fail "--help does not list --wayland"
grep -q -- "--x11" "$tmp/out" || fail "--help does not list --x11"
grep -q -- "WAYLAND_DISPLAY" "$tmp/out" || fail "--help does not say how the windowing system is chosen"
# Every way the saver ends, on either windowing system.
help_text=$(tr '\n' ' ' <"$tmp/out")
for ending in "a key" "a mouse button" "a touch" "moving the pointer" "closing the window" SIGTERM SIGINT \
              "takes the keyboard focus"; do
    grep -qF -- "$ending" <<<"$help_text" || fail "--help does not say that $ending ends the saver"
done
grep -q -- "keeps the picture" "$tmp/out" || fail "--help does not say what --delay does to the picture"
[[ ! -s "$tmp/err" ]] || fail "--help wrote to stderr"
# It fits a terminal of 80 columns, with room for the cursor at the end of a line.
wide=$(awk 'length($0) > 79 { printf "\n%d columns: %s", length($0), $0 }' "$tmp/out")
[[ -z $wide ]] || fail "--help has lines over 79 columns:$wide"
grep -qF -- "/usr/libexec/xscreensaver/orrery" "$tmp/out" || fail "--help does not say where the package installs it"

# No display: a clear message, exit 1, for every window mode.
for mode in "" --window --fullscreen --root "--window-id 0x400001" "--delay 0 --fps" "--fps --no-fps" "-root -no-fps"; do
    # shellcheck disable=SC2086
    run 1 $mode
    grep -qi "display" "$tmp/err" || fail "orrery $mode without DISPLAY: no word of the display: $(cat "$tmp/err")"
done
# Where a window of its own could go on either system, the one line names both.
for mode in "" --window --fullscreen "--fps --delay 0"; do
    # shellcheck disable=SC2086
    run 1 $mode
    [[ $(wc -l <"$tmp/err") -eq 1 ]] && grep -q "WAYLAND_DISPLAY" "$tmp/err" && grep -q " DISPLAY" "$tmp/err" \
        || fail "orrery $mode without either display: $(cat "$tmp/err")"
done
env -u WAYLAND_DISPLAY DISPLAY=:9999 "$orrery" --window >/dev/null 2>"$tmp/err"
code=$?
[[ $code -eq 1 ]] && grep -q ":9999" "$tmp/err" || fail "unreachable display: exit $code, $(cat "$tmp/err")"
# A Wayland display named but not there: X11 next, and without DISPLAY one line naming both.
wayland=(env -u DISPLAY XDG_RUNTIME_DIR="$tmp" WAYLAND_DISPLAY=no-compositor "$orrery")
"${wayland[@]}" --fullscreen >/dev/null 2>"$tmp/err"
code=$?
[[ $code -eq 1 && $(wc -l <"$tmp/err") -eq 1 ]] && grep -q "WAYLAND_DISPLAY 'no-compositor'.*DISPLAY" "$tmp/err" \
    || fail "unreachable WAYLAND_DISPLAY, no DISPLAY: exit $code, $(cat "$tmp/err")"
env XDG_RUNTIME_DIR="$tmp" WAYLAND_DISPLAY=no-compositor DISPLAY=:9999 "$orrery" >/dev/null 2>"$tmp/err"
code=$?
[[ $code -eq 1 ]] && grep -q ":9999" "$tmp/err" || fail "unreachable WAYLAND_DISPLAY, then DISPLAY: exit $code, $(cat "$tmp/err")"
"${wayland[@]}" --wayland >/dev/null 2>"$tmp/err"
code=$?
[[ $code -eq 1 && $(wc -l <"$tmp/err") -eq 1 ]] && grep -q "Wayland display 'no-compositor'" "$tmp/err" \
    || fail "--wayland, unreachable: exit $code, $(cat "$tmp/err")"
# Without XDG_RUNTIME_DIR either: still the one line, with the name the library would use.
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$orrery" --wayland >/dev/null 2>"$tmp/err"
code=$?
[[ $code -eq 1 && $(wc -l <"$tmp/err") -eq 1 ]] && grep -q "'wayland-0'" "$tmp/err" \
    || fail "--wayland, nothing set: exit $code, $(cat "$tmp/err")"
# --x11 and --root never look for a compositor.
for mode in "--x11" "--root" "--fullscreen --x11"; do
    # shellcheck disable=SC2086
    "${wayland[@]}" $mode >/dev/null 2>"$tmp/err"
    code=$?
    [[ $code -eq 1 ]] && grep -q "DISPLAY is not set" "$tmp/err" && ! grep -q "WAYLAND" "$tmp/err" \
        || fail "orrery $mode with WAYLAND_DISPLAY set: exit $code, $(cat "$tmp/err")"
done

# The snapshot needs no display.
run 0 --snapshot "$tmp/shot.png" --steps 2 --size 64x40
[[ -s "$tmp/shot.png" ]] || fail "--snapshot wrote no file"
run 1 --snapshot "$tmp/no-such-dir/shot.png" --steps 2 --size 8x8
grep -q "no-such-dir" "$tmp/err" || fail "unwritable snapshot: $(cat "$tmp/err")"

if [[ $failures -gt 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all command-line checks passed"
