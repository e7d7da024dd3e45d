#!/usr/bin/env bash
# A modified QtCore must take effect in a tree already configured with another one:
#   qt_prefix_change_test.sh SOURCE_DIR TOOLCHAIN_FILE QT_PREFIX
# configures and links orrery.scr against QT_PREFIX, configures the same tree again, as the
# notices' steps do, with a copy of that prefix in another folder, links again and requires the
# link map to take libQt5Core.a from the copy.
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

link_against "$prefix"
mkdir "$tmp/copy"
tar -C "$prefix" --exclude=./source -cf - . | tar -C "$tmp/copy" -xf - || fail "cannot copy $prefix"
link_against "$tmp/copy"
echo "passed"
