#!/usr/bin/env bash
# A picture in docs/ is what the saver draws now, pixel for pixel in every frame: drawn again by
# the commands its maker runs (scripts/lib/docs-pictures.sh) and compared with the committed file.
#   docs_picture_test.sh snapshot ORRERY PICTURE.png
#   docs_picture_test.sh animation FRAME_TOOL PICTURE.gif
set -u
kind=$1
program=$2
picture=$3
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$(readlink -f "$0")")/../../scripts/lib/docs-pictures.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
now=$tmp/now.${picture##*.}
[[ -f $picture ]] || fail "no $picture"
"draw_$kind" "$program" "$now" || fail "the $kind could not be drawn"

# Frames and their canvas, then every pixel of every frame as drawn on that canvas.
shape() { identify -format '%Wx%H\n' "$1" | sort | uniq -c; }
[[ $(shape "$picture") == $(shape "$now") ]] ||
    fail "$picture has frames $(shape "$picture" | xargs), the saver draws $(shape "$now" | xargs)"
convert "$picture" -coalesce -depth 8 rgba:"$tmp/committed.rgba" || fail "ImageMagick could not read $picture"
convert "$now" -coalesce -depth 8 rgba:"$tmp/now.rgba" || fail "ImageMagick could not read the new $kind"
if ! cmp -s "$tmp/committed.rgba" "$tmp/now.rgba"; then
    differing=$(cmp -l "$tmp/committed.rgba" "$tmp/now.rgba" | awk '{ print int(($1 - 1) / 4) }' | uniq | wc -l)
    fail "$picture differs from what the saver draws now in $differing of $(($(stat -c %s "$tmp/now.rgba") / 4)) pixels; remake it with scripts/make-$kind"
fi
echo "passed"
