#!/usr/bin/env bash
# Follows the relink steps of THIRD-PARTY-NOTICES as a user holding only the release does:
#   relink_test.sh NOTICES SOURCE_ARCHIVE ZIP QTCORE_DSC
# copies what the release publishes (the zip, the source archive, and QtCore's source package:
# QTCORE_DSC and the files it names) into a fresh folder, and there, with no network and no apt
# source to fetch from, unpacks the source archive, requires its install-deps step to find
# everything present, builds QtCore from the shipped source package with the archive's
# scripts/build-qtcore, links orrery.scr against it and requires it to be byte for byte the one in
# the zip; then builds a QtCore changed by one line with build-qtcore --from-tree and requires
# the change in the orrery.scr linked against it; then drops the qBadAlloc alias and the check
# that stops a link taking more of QtCore, as the notices say, and requires the link to take
# QtCore's own qBadAlloc (qglobal.o). The commands run are the notices' own: each must appear
# there.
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

deps="scripts/install-deps --windows-build"
configure="ORRERY_QT_PREFIX=/your/prefix cmake --preset windows -DBUILD_TESTING=OFF"
link="cmake --build --preset windows --target orrery"
alias_line="LINKER:--defsym=__Z9qBadAllocv=__ZSt17__throw_bad_allocv"
check_line="orrery_link_only_qlist_of_qtcore(orrery"
qtcore="scripts/build-qtcore --from-source DIR"
unpack="dpkg-source -x DIR/${dsc##*/} SRC"
modified="scripts/build-qtcore --from-tree SRC --prefix /your/prefix"
for step in "tar xzf DIR/${archive##*/}" "$deps" "$qtcore" "$configure" "$link" "$unpack" "$modified" \
    "$alias_line" "$check_line"; do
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

# What the build takes is there, so the step installs nothing and needs no network.
(cd "$tree" && "${offline[@]}" scripts/install-deps --windows-build) >"$log" 2>&1 && [[ ! -s $log ]] ||
    { cat "$log"; fail "$deps does not find everything the build takes present"; }

# The QtCore builds live only as long as the test, in a cache of its own.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
start=$SECONDS
prefix=$(cd "$tree" && ORRERY_CACHE=$tmp/cache "${offline[@]}" scripts/build-qtcore --from-source "$release" -j "$jobs" 2>"$log" |
    tail -n 1) && [[ -f $prefix/lib/libQt5Core.a ]] ||
    { tail -n 30 "$log"; fail "scripts/build-qtcore --from-source cannot build QtCore from the shipped files"; }
echo "QtCore built from the shipped source package in $((SECONDS - start)) s"

#   relink PREFIX FAULT
relink() {
    (cd "$tree" && ORRERY_QT_PREFIX=$1 "${offline[@]}" cmake --preset windows -DBUILD_TESTING=OFF &&
        "${offline[@]}" cmake --build --preset windows --target orrery) >"$log" 2>&1 ||
        { tail -n 30 "$log"; fail "$2"; }
}

relink "$prefix" "the link from the unpacked source failed"
scr=$tree/build/windows/host/orrery.scr
python3 - "$release/${zip##*/}" "$scr" <<'EOF' || fail "the relinked orrery.scr is not the one in ${zip##*/}"
import sys
import zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[2], "rb") as f:
    sys.exit(0 if z.read("orrery.scr") == f.read() else 1)
EOF
sum=$(sha256sum <"$scr" | cut -c1-64)

# A QtCore of one's own: one line more in the list code that orrery.scr holds.
marker="QtCore changed for the relink test $$-$RANDOM"
(cd "$tmp" && "${offline[@]}" dpkg-source -x "$release/${dsc##*/}" modified-source) >"$log" 2>&1 ||
    { tail -n 30 "$log"; fail "dpkg-source cannot unpack the shipped QtCore source"; }
sed -i "/^#include <stdlib.h>/a extern \"C\" const char orrery_test_marker[] __attribute__((used)) = \"$marker\";" \
    "$tmp/modified-source/src/corelib/tools/qarraydata.cpp"
grep -qF "$marker" "$tmp/modified-source/src/corelib/tools/qarraydata.cpp" || fail "cannot change qarraydata.cpp"
start=$SECONDS
modified_prefix=$(cd "$tree" && ORRERY_CACHE=$tmp/cache "${offline[@]}" scripts/build-qtcore \
    --from-tree "$tmp/modified-source" --prefix "$tmp/modified-prefix" -j "$jobs" 2>"$log" | tail -n 1) &&
    [[ $modified_prefix == "$tmp/modified-prefix" && -f $modified_prefix/lib/libQt5Core.a ]] ||
    { tail -n 30 "$log"; fail "scripts/build-qtcore --from-tree cannot build the changed QtCore"; }
echo "changed QtCore built with --from-tree in $((SECONDS - start)) s"
relink "$modified_prefix" "the link against the changed QtCore failed"
grep -qF "$marker" "$scr" || fail "orrery.scr linked against the changed QtCore does not hold the change"

# Without the alias, a QtCore of one's own supplies qBadAlloc.
grep -qF "\"$alias_line\"" "$tree/host/saver.cmake" || fail "host/saver.cmake has no line $alias_line"
grep -qF "$check_line " "$tree/host/saver.cmake" || fail "host/saver.cmake has no line $check_line"
sed -i -e "/$alias_line/d" -e "/^orrery_link_only_qlist_of_qtcore(orrery /d" "$tree/host/saver.cmake"
relink "$prefix" "the link without the qBadAlloc alias and the QtCore object check failed"
grep -q "libQt5Core[.]a(qglobal[.]o)" "$tree/build/windows/host/orrery.map" ||
    fail "without the alias orrery.scr still does not take qBadAlloc from QtCore's qglobal.o"
echo "passed: orrery.scr relinked, sha256 $sum"
