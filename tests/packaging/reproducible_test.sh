#!/usr/bin/env bash
# Builds the release packages a second time, in another folder, later, in another time zone and
# with another umask, and compares them byte for byte with the ones in the build under test;
# then packs them again from that build under the umasks 027 and 077 and compares again:
#   reproducible_test.sh SOURCE_DIR BUILD_DIR PACKAGE... [-- CMAKE_ARGUMENT...]
# PACKAGE is a file name in BUILD_DIR (both builds write it with their package target); the
# arguments after -- configure the second build (toolchain, QtCore prefix). Only the packaged
# programs are built: no tests.
# From a git checkout the second build is a fresh clone of the last commit; the test is skipped
# (77) when the tracked files differ from that commit, as the packages then come from sources
# that no commit holds. A tree unpacked from the source archive is copied instead, and its source
# archive, which it cannot write again, is not compared.
# The two builds must have one build environment (the packages each recorded at configure time,
# build-environment): otherwise the test fails naming the packages that differ. A .deb's
# .buildinfo beside it must name it with its SHA-256 and give that environment. Between the
# second build's configure and its build, and again before the umask 027 pass, one package of its
# record is set to another version, as an upgrade would leave it: configuring again must say so
# on stderr, the build must compile again, and its packages must still be the same bytes.
# On a difference it prints what diffoscope says about it, when diffoscope is installed.
set -u
source_dir=$1
build_dir=$2
shift 2
packages=()
while [[ $# -gt 0 && $1 != -- ]]; do
    packages+=("$1")
    shift
done
[[ ${1:-} == -- ]] && shift
cmake_args=("$@")

fail() { echo "FAIL: $*"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
log=$tmp/build.log
second=$tmp/elsewhere/orrery-second
mkdir -p "$tmp/elsewhere"

# A git checkout of its own, not a tree unpacked inside some other checkout.
top=$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)
if [[ -n $top && $(realpath "$top") == $(realpath "$source_dir") ]]; then
    if [[ -n $(git -C "$source_dir" status --porcelain --untracked-files=no) ]]; then
        echo "SKIP: the tracked files differ from the last commit; commit them to compare builds"
        exit 77
    fi
    commit=$(git -C "$source_dir" rev-parse HEAD)
    # The source archive names the commit it was written from; it must be the last one.
    for p in "${packages[@]}"; do
        if [[ $p == *-source.tar.gz && -f $build_dir/$p ]]; then
            archived=$(gzip -dc "$build_dir/$p" | git get-tar-commit-id) || fail "$p names no commit"
            [[ $archived == "$commit" ]] ||
                fail "$p is of commit $archived, not of the last commit $commit: build the package target again"
        fi
    done
    git clone --quiet --no-hardlinks "$source_dir" "$second" || fail "cannot clone $source_dir"
    git -C "$second" checkout --quiet --detach "$commit" || fail "cannot check out $commit"
else
    kept=()
    for p in "${packages[@]}"; do
        [[ $p == *-source.tar.gz ]] || kept+=("$p")
    done
    packages=("${kept[@]}")
    mkdir "$second"
    tar -C "$source_dir" --exclude=./build -cf - . | tar -C "$second" -xf - ||
        fail "cannot copy $source_dir"
fi
for p in "${packages[@]}"; do
    [[ -f $build_dir/$p ]] || fail "no $build_dir/$p: build the package target first"
done

(
    umask 0002
    export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8
    cmake -S "$second" -B "$tmp/out" -G Ninja -DBUILD_TESTING=OFF "${cmake_args[@]}" || exit
    # An upgrade after configuring, before anything is built.
    sed -i 's/^cmake (= .*)$/cmake (= 0~before-the-first-build)/' "$tmp/out/build-environment"
    cmake -S "$second" -B "$tmp/out" 2>"$tmp/configure.err" || { cat "$tmp/configure.err"; exit 1; }
    cmake --build "$tmp/out" --target package -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
) >"$log" 2>&1 || { tail -n 30 "$log"; fail "the second build failed"; }
# scripts/run and scripts/test drop configure's stdout, so the change is told on stderr.
grep -q '^The build environment changed (cmake (= 0~before-the-first-build), cmake (= ' "$tmp/configure.err" ||
    fail "configuring again after an upgrade did not say on stderr that the build environment changed"

# The packages whose versions differ between the two builds' environments.
[[ -f $build_dir/build-environment ]] || fail "$build_dir has no build-environment: configure it again"
changed=$(diff "$build_dir/build-environment" "$tmp/out/build-environment" | sed -n 's/^[<>] //p' | tr '\n' ' ')
[[ -z $changed ]] || fail "the two builds' environments differ, so their packages may too: $changed"
for p in "${packages[@]}"; do
    [[ $p == *.deb ]] || continue
    buildinfo=$build_dir/${p%.deb}.buildinfo
    [[ -f $buildinfo ]] || fail "no ${buildinfo##*/} beside $p"
    grep -qx " $(sha256sum <"$build_dir/$p" | cut -c1-64) $(stat -c %s "$build_dir/$p") $p" "$buildinfo" ||
        fail "${buildinfo##*/} does not name $p with its SHA-256 and size"
    sed -n '/^Installed-Build-Depends:/,/^[^ ]/s/^ \(.*)\),\{0,1\}$/\1/p' "$buildinfo" |
        cmp -s - "$build_dir/build-environment" || fail "${buildinfo##*/} does not give the build's environment"
done

# Each package of the second build that differs from the first, with what diffoscope says.
#   compare UMASK
different=()
compare() {
    for p in "${packages[@]}"; do
        [[ -f $tmp/out/$p ]] || fail "the second build wrote no $p"
        cmp -s "$build_dir/$p" "$tmp/out/$p" && continue
        different+=("$p under umask $1")
        echo "$p differs between $build_dir and a second build under umask $1:"
        if command -v diffoscope >/dev/null; then
            diffoscope --text "$tmp/diff.txt" "$build_dir/$p" "$tmp/out/$p" >/dev/null 2>&1
            head -n 60 "$tmp/diff.txt"
        fi
    done
}
compare 0002
sed -i 's/^cmake (= .*)$/cmake (= 0~before-an-upgrade)/' "$tmp/out/build-environment"
grep -qx 'cmake (= 0~before-an-upgrade)' "$tmp/out/build-environment" || fail "the second build's environment has no cmake"
for mask in 027 077; do
    (umask $mask && cmake --build "$tmp/out" --target package) >"$log" 2>&1 ||
        { tail -n 30 "$log"; fail "packing again under umask $mask failed"; }
    if [[ $mask == 027 ]]; then
        # The world's code, which no generated header reaches, is compiled only when all is.
        grep -q "Building CXX object CMakeFiles/orrery_world.dir/animation/body.cpp.o" "$log" ||
            fail "a build whose environment changed did not compile everything again"
        cmp -s "$build_dir/build-environment" "$tmp/out/build-environment" ||
            fail "a build whose environment changed did not record the new one"
    fi
    compare $mask
done
[[ ${#different[@]} -eq 0 ]] || fail "not reproducible: ${different[*]}"
for p in "${packages[@]}"; do
    echo "$(sha256sum <"$build_dir/$p" | cut -c1-64)  $(stat -c %s "$build_dir/$p")  $p"
done
echo "passed"
