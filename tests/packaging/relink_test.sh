#!/usr/bin/env bash
# Follows the relink steps of THIRD-PARTY-NOTICES as a user holding only the release does:
#   relink_test.sh NOTICES SOURCE_ARCHIVE ZIP QTCORE_DSC
# copies what the release publishes (the zip, the source archive, and QtCore's source package:
# QTCORE_DSC and the files it names) into a fresh folder, and there, with no network and no apt
# source to fetch from, unpacks the source archive, builds QtCore from the shipped source package
# with the archive's scripts/build-qtcore, links orrery.scr against it and requires it to be byte
# for byte the one in the zip; then drops the qBadAlloc alias and the check that stops a link
# taking more of QtCore, as the notices say, and requires the link to take QtCore's own
# qBadAlloc (qglobal.o). The commands run are the notices' own: each must appear there.
# Prints the first fault and exits 1; prints "passed" otherwise.
set -u
notices=$1
archive=$2
zip=$3
dsc=$4

fail() { echo "FAIL: $*"; exit 1; }

if [[ ! -f $archive ]]; then
    # A tree unpacked from the source archive writes none: the test is the archive's own.
    if ! git -C "$(dirname "$notices")" rev-parse --show-toplevel >/dev/null 2>&1; then
        echo "SKIP: not a git checkout, so no ${archive##*/} to relink from"
        exit 77
    fi
    fail "no $archive: build the package target first"
fi
[[ -f $zip ]] || fail "no $zip: build the package target first"
[[ -f $dsc ]] || fail "no $dsc: build the package target first"

configure="ORRERY_QT_PREFIX=/your/prefix cmake --preset windows"
link="cmake --build --preset windows --target orrery"
alias_line="LINKER:--defsym=__Z9qBadAllocv=__ZSt17__throw_bad_allocv"
check_line="orrery_link_only_qlist_of_qtcore(orrery"
qtcore="scripts/build-qtcore --from-source DIR"
for step in "tar xzf ${archive##*/}" "$qtcore" "$configure" "$link" "$alias_line" "$check_line"; do
    grep -qF -- "$step" "$notices" || fail "the notices' steps do not say: $step"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
log=$tmp/build.log
release=$tmp/release
mkdir "$release" "$tmp/fresh"
shipped=("$zip" "$archive" "$dsc")
for f in $(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]\{64\} [0-9]* //p' "$dsc"); do
    shipped+=("$(dirname "$dsc")/$f")
done
cp "${shipped[@]}" "$release/" || fail "the release files are not all beside ${zip##*/}"

# No network (a namespace of its own where the test may make one) and no apt source either way.
printf 'Dir::Etc::SourceList "/dev/null";\nDir::Etc::SourceParts "%s";\n' "$tmp/no-sources" >"$tmp/apt.conf"
mkdir "$tmp/no-sources"
offline=(env APT_CONFIG="$tmp/apt.conf")
unshare -n true 2>/dev/null && offline=(unshare -n "${offline[@]}")

tar xzf "$release/${archive##*/}" -C "$tmp/fresh" || fail "cannot unpack ${archive##*/}"
tree=$(find "$tmp/fresh" -mindepth 1 -maxdepth 1 -type d)
[[ -d $tree && -f $tree/host/saver.cmake ]] || fail "${archive##*/} holds no source tree"
[[ ! -e $tree/.git ]] || fail "${archive##*/} holds a git repository"

# The QtCore build lives only as long as the test, in a cache of its own.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
start=$SECONDS
prefix=$(cd "$tree" && ORRERY_CACHE=$tmp/cache "${offline[@]}" scripts/build-qtcore --from-source "$release" -j "$jobs" 2>"$log" |
    tail -n 1) && [[ -f $prefix/lib/libQt5Core.a ]] ||
    { tail -n 30 "$log"; fail "scripts/build-qtcore --from-source cannot build QtCore from the shipped files"; }
echo "QtCore built from the shipped source package in $((SECONDS - start)) s"

relink() {
    (cd "$tree" && ORRERY_QT_PREFIX=$prefix "${offline[@]}" cmake --preset windows &&
        "${offline[@]}" cmake --build --preset windows --target orrery) >"$log" 2>&1 ||
        { tail -n 30 "$log"; fail "$1"; }
}

relink "the link from the unpacked source failed"
scr=$tree/build/windows/host/orrery.scr
python3 - "$release/${zip##*/}" "$scr" <<'EOF' || fail "the relinked orrery.scr is not the one in ${zip##*/}"
import sys
import zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[2], "rb") as f:
    sys.exit(0 if z.read("orrery.scr") == f.read() else 1)
EOF
sum=$(sha256sum <"$scr" | cut -c1-64)

# Without the alias, a QtCore of one's own supplies qBadAlloc.
grep -qF "\"$alias_line\"" "$tree/host/saver.cmake" || fail "host/saver.cmake has no line $alias_line"
grep -qF "$check_line " "$tree/host/saver.cmake" || fail "host/saver.cmake has no line $check_line"
sed -i -e "/$alias_line/d" -e "/^orrery_link_only_qlist_of_qtcore(orrery /d" "$tree/host/saver.cmake"
relink "the link without the qBadAlloc alias and the QtCore object check failed"
grep -q "libQt5Core[.]a(qglobal[.]o)" "$tree/build/windows/host/orrery.map" ||
    fail "without the alias orrery.scr still does not take qBadAlloc from QtCore's qglobal.o"
echo "passed: orrery.scr relinked, sha256 $sum"
