# shellcheck shell=bash
# Sourced by the tests that compare what the saver draws with a committed picture:
#   pictures_match COMMITTED NOW [EDGE]
# prints how many pixels differ, and how many by half the range or more; succeeds when in no
# frame (a GIF's frames are compared one by one) more than 1 in 10,000 pixels differ so much.
# Pixels within EDGE of the border (default 0) do not count. The pictures are grey: their red
# channels are compared.
#
# Why not every pixel: Mesa's smoothing of lines and ImageMagick's quantisation to a GIF's palette
# move a few greys from one version to the next. Mesa 25 draws 9 of the 655,360 pixels of Debian
# 12's snapshot otherwise, none by a tenth of the range; ImageMagick 7 quantises thousands of each
# frame of Debian 12's GIF otherwise, 4 in all its 100 frames by half the range or more. A world
# that starts from another layout, or another drawing, turns black pixels white by the thousand.
pictures_match() {
    local committed=$1 now=$2 edge=${3:-0} shapes allowed
    shapes=$(identify -format '%Wx%H\n' "$committed" | sort | uniq -c)
    if [[ $shapes != $(identify -format '%Wx%H\n' "$now" | sort | uniq -c) ]]; then
        echo "$committed has frames $(xargs <<<"$shapes"), the new picture $(identify -format '%Wx%H\n' "$now" | sort | uniq -c | xargs)"
        return 1
    fi
    allowed=$(identify -format '%[fx:floor((w - 2 * '"$edge"') * (h - 2 * '"$edge"') / 10000)]\n' "$committed" | head -n 1)
    # pictures_match_counts THRESHOLD: per frame, the pixels whose difference is above THRESHOLD.
    pictures_match_counts() {
        convert "$committed" -coalesce -shave "${edge}x$edge" null: \( "$now" -coalesce -shave "${edge}x$edge" \) \
            -compose difference -layers composite -channel R -separate +channel -threshold "$1" \
            -format '%[fx:round(mean * w * h)]\n' info:
    }
    local differing large worst
    differing=$(pictures_match_counts 0 | awk '{ s += $1 } END { print s + 0 }')
    read -r large worst < <(pictures_match_counts 49.9% | awk '{ s += $1; if ($1 > m) m = $1 } END { print s + 0, m + 0 }')
    echo "$differing pixels differ, $large by half the range or more (at most $worst in a frame, $allowed allowed)"
    [[ -n $worst ]] && ((worst <= allowed))
}
