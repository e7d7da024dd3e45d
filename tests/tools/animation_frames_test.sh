#!/usr/bin/env bash
# The frames of scripts/make-animation are the saver's own pictures: each one is what
# --snapshot draws after the same number of steps, byte for byte, from an odd first step (a
# first frame that only draws) and an even one; and a bad command line is refused.
#   animation_frames_test.sh FRAME_TOOL ORRERY
set -u
tool=$1
orrery=$2
fail() { echo "FAIL: $*"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# case FIRST_STEP FRAMES STEPS_APART
for case in "11 3 4" "40 2 22"; do
    read -r first frames apart <<<"$case"
    dir=$tmp/$first
    mkdir "$dir"
    "$tool" "$dir" 96x60 "$first" "$frames" "$apart" || fail "the tool failed for $case"
    count=$(find "$dir" -name 'frame-*.png' | wc -l)
    [[ $count -eq $frames ]] || fail "$count frames for $case, expected $frames"
    for ((i = 0; i < frames; ++i)); do
        steps=$((first + i * apart))
        "$orrery" --snapshot "$dir/snapshot.png" --steps "$steps" --size 96x60 || fail "no snapshot at $steps steps"
        cmp -s "$dir/snapshot.png" "$(printf '%s/frame-%04d.png' "$dir" "$i")" ||
            fail "frame $i of $case is not the snapshot after $steps steps"
    done
done

for bad in "96x60 10 3 3" "96x60 10 0 4" "0x60 10 3 4" "96x60 10 3"; do
    # shellcheck disable=SC2086
    "$tool" "$tmp" $bad 2>/dev/null
    [[ $? -eq 2 ]] || fail "the tool took the command line '$bad'"
done
echo "passed"
