#!/usr/bin/env bash
# A picture in docs/ is what the saver draws now, in every frame: drawn again by the commands its
# maker runs (scripts/lib/docs-pictures.sh) and compared with the committed file.
#   docs_picture_test.sh snapshot ORRERY PICTURE.png
#   docs_picture_test.sh animation FRAME_TOOL PICTURE.gif
set -u
kind=$1
program=$2
picture=$3
fail() { echo "FAIL: $*"; exit 1; }
lib=$(dirname "$(readlink -f "$0")")/../../scripts/lib
source "$lib/docs-pictures.sh"
source "$lib/pictures-match.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
now=$tmp/now.${picture##*.}
[[ -f $picture ]] || fail "no $picture"
"draw_$kind" "$program" "$now" || fail "the $kind could not be drawn"

# Every frame as drawn on its canvas, with the allowance scripts/lib/pictures-match.sh explains
# for another Mesa or ImageMagick.
result=$(pictures_match "$picture" "$now") ||
    fail "$picture is not what the saver draws now: $result; remake it with scripts/make-$kind"
echo "passed: $result"
