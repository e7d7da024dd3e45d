#!/usr/bin/env bash
# A modified QtCore must take effect in a tree already configured with another one, and must not
# be packed as if it were the published one:
#   qt_prefix_change_test.sh SOURCE_DIR TOOLCHAIN_FILE QT_PREFIX
# configures and links orrery.scr against QT_PREFIX and packs the release, configures the same
# tree again, as the notices' steps do, with a copy of that prefix in another folder without its
# source package, links again and requires the link map to take libQt5Core.a from the copy; then
# the package target must fail on the copy, saying why in one line, and leave none of the release
# files of the first run.
# Prints the first fault and exits 1; prints "passed" otherwise.
set -u
source_dir=$1
toolchain=$2
prefix=$3

fail() { echo "FAIL: $*"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
log=$tmp/build.log
build=$tmp/build
map=$build/host/orrery.map

link_against() {
    (cmake -S "$source_dir" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORRERY_QT_PREFIX="$1" &&
        cmake --build "$build" --target orrery -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}") >"$log" 2>&1 ||
        { tail -n 30 "$log"; fail "the link against $1 failed"; }
    grep -qF "$1/lib/libQt5Core.a(" "$map" ||
        fail "configured with ORRERY_QT_PREFIX=$1, orrery.scr takes QtCore from $(grep -o -m 1 '[^ ]*libQt5Core[.]a' "$map")"
}

# The zip, the source archive, QtCore's source files and SHA256SUMS.
release_files() {
    (cd "$build" && compgen -G '*.zip'; compgen -G '*-source.tar.gz'; compgen -G 'qtbase-opensource-src_*'
        compgen -G SHA256SUMS) | sort
}

link_against "$prefix"
cmake --build "$build" --target package >"$log" 2>&1 || { tail -n 30 "$log"; fail "the package target failed"; }
[[ $(release_files | wc -l) -eq 6 ]] || fail "the package target wrote $(release_files | tr '\n' ' '), not six release files"
mkdir "$tmp/copy"
tar -C "$prefix" --exclude=./source -cf - . | tar -C "$tmp/copy" -xf - || fail "cannot copy $prefix"
link_against "$tmp/copy"
! cmake --build "$build" --target package >"$log" 2>&1 || fail "the package target packed a prefix without QtCore's source"
grep -q "^package: no release from $tmp/copy, whose QtCore has no source package .*--from-tree" "$log" ||
    { tail -n 30 "$log"; fail "the package target failed, but did not say that the prefix has no source"; }
! grep -E "CMake Error|CPack Error|Call Stack" "$log" || fail "the package target refused the prefix, but not in one line"
[[ -z $(release_files) ]] || fail "the failed package run left $(release_files | tr '\n' ' ')"
echo "passed"
