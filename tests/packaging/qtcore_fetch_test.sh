#!/usr/bin/env bash
# scripts/build-qtcore fetches QtCore's source package without changing the machine's apt
# configuration, and removes the deb-src entries that earlier versions left in it, but only
# those that are still exactly what they wrote:
#   qtcore_fetch_test.sh BUILD_QTCORE
# Each case plants its file in /etc/apt/sources.list.d (none, the earlier versions' entries, a
# file of that name with other entries), runs `BUILD_QTCORE --fetch-source DIR` and requires the
# .dsc and its files in DIR and /etc/apt as expected. Needs root and Debian's archive.
# Prints the first fault and exits 1; prints "passed" otherwise.
set -u
build_qtcore=$1

fail() { echo "FAIL: $*"; exit 1; }

[[ $(id -u) -eq 0 ]] || { echo "SKIP: planting files in /etc/apt needs root"; exit 77; }
parts=/etc/apt/sources.list.d
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# What the earlier versions installed: the Debian stanzas of the deb822 files, as deb-src, in
# orrery-deb-src.sources; on a machine with one-line entries only, those as deb-src in .list.
for f in "$parts"/*.sources; do
    [[ -f $f ]] && awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /debian-archive-keyring/ && /Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
done >"$tmp/earlier"
old=$parts/orrery-deb-src.sources
if [[ ! -s $tmp/earlier ]]; then
    for f in /etc/apt/sources.list "$parts"/*.list; do
        [[ -f $f ]] && sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" | grep -i debian
    done >"$tmp/earlier"
    old=$parts/orrery-deb-src.list
fi
[[ -s $tmp/earlier ]] || fail "this machine has no entry of Debian's archive to test with"
[[ ! -e $old ]] || fail "$old is there before the test; run scripts/build-qtcore once to remove it"
trap 'rm -f "$old"; rm -rf "$tmp"' EXIT
printf '# entries of someone else\n' >"$tmp/other"

# Every entry's path, type and mode, and every file's contents.
apt_state() {
    { find /etc/apt -printf '%p %y %m %l\n'; find /etc/apt -type f -exec sha256sum {} +; } | sort
}

# case  planted file  expected afterwards (of $old)
cases="none -       absent
earlier earlier absent
other   other   other"
while read -r name planted expected; do
    rm -f "$old"
    [[ $planted == - ]] || install -m 644 "$tmp/$planted" "$old"
    apt_state | grep -vF "$old" >"$tmp/before"
    out=$tmp/fetched-$name
    "$build_qtcore" --fetch-source "$out" >"$tmp/log" 2>&1 || { tail -n 20 "$tmp/log"; fail "$name: the fetch failed"; }
    dsc=("$out"/qtbase-opensource-src_*.dsc)
    [[ -f ${dsc[0]} ]] || fail "$name: no .dsc in $out"
    (cd "$out" && sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p' "${dsc[0]}" |
        sha256sum --quiet -c) || fail "$name: the fetched files do not match their .dsc"
    apt_state | grep -vF "$old" >"$tmp/after"
    diff "$tmp/before" "$tmp/after" >"$tmp/diff" || fail "$name: the fetch changed /etc/apt:
$(cat "$tmp/diff")"
    case $expected in
        absent) [[ ! -e $old ]] || fail "$name: $old is still there" ;;
        *) cmp -s "$tmp/$expected" "$old" || fail "$name: $old is not the planted one any more" ;;
    esac
    rm -rf "$out"
done <<<"$cases"
echo "passed"
