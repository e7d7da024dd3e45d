#!/usr/bin/env bash
# The Debian package installed as a user installs it, and its program's snapshot:
#   installed_snapshot_test.sh DEB BUILT_ORRERY SNAPSHOT
# installs the package (apt must resolve its dependencies with no warning), then has the installed
# program draw its default snapshot with an empty Mesa shader cache, as on a fresh machine (Mesa 25
# calls rand() while it fills one), and compares it with SNAPSHOT, README's picture
# (scripts/lib/pictures-match.sh). Needs root, or sudo without a password; exits 77 (skipped) with
# neither, and when an orrery package is installed already (it would replace it).
# It removes the package it installed.
set -u
here=$(dirname "$(readlink -f "$0")")
source "$here/installed_host.sh"
source "$here/../../scripts/lib/pictures-match.sh"
need_root "$@"
deb=$1
built=$2
snapshot=$3
host_test_start "$deb" "$built" identify convert
install_package "$deb"
warnings=$(grep -E '^(W|E):' "$tmp/install.log")
[[ -z $warnings ]] || fail "apt warned while installing the package: $warnings"

mkdir "$tmp/mesa-cache"
MESA_SHADER_CACHE_DIR=$tmp/mesa-cache /usr/libexec/xscreensaver/orrery --snapshot "$tmp/snapshot.png" ||
    fail "the installed program drew no snapshot"
result=$(pictures_match "$snapshot" "$tmp/snapshot.png") ||
    fail "the installed program's snapshot is not $snapshot: $result"
echo "passed: $result; Mesa's cache, empty before, holds $(find "$tmp/mesa-cache" -type f | wc -l) files"
