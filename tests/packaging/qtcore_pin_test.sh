#!/usr/bin/env bash
# scripts/build-qtcore --from-source builds only from the pinned source package: a .dsc with
# another SHA-256, or a file that does not match the .dsc, is refused in one line naming the file
# and both sums, before anything is configured:
#   qtcore_pin_test.sh BUILD_QTCORE QT_PREFIX
# Each case copies the source package that QT_PREFIX keeps (its source/), edits one file, and runs
# `BUILD_QTCORE --from-source` on the copy with a cache of its own, in which QT_PREFIX stands as
# the finished prefix: the unedited copy must be accepted (the prefix printed, nothing built).
# Prints the first fault and exits 1; prints "passed" otherwise.
set -u
build_qtcore=$1
qt_prefix=$2

fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/../../scripts/lib/await.sh"

dscs=("$qt_prefix"/source/*.dsc)
[[ -f ${dscs[0]} ]] || fail "$qt_prefix/source holds no .dsc"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/cache"
prefix=$(ORRERY_CACHE=$tmp/cache "$build_qtcore" --print-prefix) || fail "--print-prefix failed"
[[ ${prefix##*/} == "${qt_prefix##*/}" ]] || fail "$qt_prefix is not the prefix of the pinned source ($prefix)"
ln -s "$qt_prefix" "$prefix"

# case      file edited         how
cases="genuine  -                   -
dsc       *.dsc               s|^Homepage: .*|Homepage: https://example.org/|
orig      *.orig.tar.xz       append"
while read -r name pattern edit; do
    copy=$tmp/$name
    mkdir "$copy"
    cp "$qt_prefix"/source/* "$copy/"
    edited=""
    if [[ $pattern != - ]]; then
        edited=$(compgen -G "$copy/$pattern") || fail "$name: no $pattern in $qt_prefix/source"
        old_sum=$(sha256sum <"$edited" | cut -c1-64)
        if [[ $edit == append ]]; then
            printf x >>"$edited"
        else
            sed -i "$edit" "$edited"
        fi
        new_sum=$(sha256sum <"$edited" | cut -c1-64)
        [[ $new_sum != "$old_sum" ]] || fail "$name: the edit changed nothing"
    fi
    # An accepted edit would go on to build QtCore: it is stopped, with the configure it runs (its
    # own process group), once it says it configures.
    ORRERY_CACHE=$tmp/cache setsid "$build_qtcore" --from-source "$copy" -j 1 >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    if ! await 120 bash -c "! kill -0 $pid 2>/dev/null || grep -q configuring '$tmp/err'"; then
        kill -- -"$pid"
        fail "$name: build-qtcore neither ended nor configured in 120 s"
    fi
    if grep -q configuring "$tmp/err"; then
        kill -- -"$pid"
        wait "$pid"
        fail "$name: the edited source was accepted and configured:
$(cat "$tmp/err")"
    fi
    wait "$pid"
    status=$?
    if [[ -z $edited ]]; then
        [[ $status -eq 0 && $(tail -n 1 "$tmp/out") == "$prefix" ]] ||
            fail "$name: the pinned source was not accepted (exit $status): $(cat "$tmp/err")"
    else
        [[ $status -ne 0 ]] || fail "$name: the edited source was accepted"
        [[ $(wc -l <"$tmp/err") -eq 1 ]] || fail "$name: the refusal is not one line:
$(cat "$tmp/err")"
        for word in "$edited" "$old_sum" "$new_sum"; do
            grep -qF -- "$word" "$tmp/err" || fail "$name: the refusal does not name $word: $(cat "$tmp/err")"
        done
    fi
    rm -rf "$copy"
done <<<"$cases"
echo "passed"
