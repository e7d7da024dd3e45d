#!/usr/bin/env bash
# check_deb.sh must catch a broken package: each case repacks the built package with one fault
# and expects the check to fail naming it.
#   deb_faults_test.sh DEB BUILT_ORRERY VERSION CHECK_DEB
set -u
deb=$1
built=$2
version=$3
check=$4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
[[ -f $deb ]] || { echo "FAIL: no package $deb: build the package target first"; exit 1; }

failures=0
# fault NAME EXPECTED_MESSAGE SHELL_CODE: SHELL_CODE edits the unpacked package in $dir.
fault() {
    local name=$1 expected=$2 edit=$3
    local dir=$tmp/$name
    rm -rf "$dir"
    dpkg-deb -R "$deb" "$dir" || { echo "FAIL ($name): cannot unpack"; failures=$((failures + 1)); return; }
    (cd "$dir" && eval "$edit" && find usr -type f -exec md5sum {} + >DEBIAN/md5sums)
    dpkg-deb --root-owner-group -b "$dir" "$tmp/$name.deb" >/dev/null || {
        echo "FAIL ($name): cannot repack"; failures=$((failures + 1)); return; }
    local out
    out=$("$check" "$tmp/$name.deb" "$built" "$version")
    if [[ $? -eq 0 ]]; then
        echo "FAIL ($name): the check passed a broken package"
        failures=$((failures + 1))
    elif [[ $out != *"$expected"* ]]; then
        echo "FAIL ($name): expected '$expected', the check said: $out"
        failures=$((failures + 1))
    else
        echo "ok ($name): $out"
    fi
}

fault extra-file "files in the package" 'cp usr/libexec/xscreensaver/orrery usr/libexec/xscreensaver/linux_saver_tests'
fault no-depends "Depends lacks" 'sed -i "/^Depends:/d" DEBIAN/control'
fault bad-xml "not well-formed" 'sed -i "s|</screensaver>||" usr/share/xscreensaver/config/orrery.xml'
fault no-root-command 'no <command arg="--root"/>' 'sed -i "s|<command arg=\"--root\"/>||" usr/share/xscreensaver/config/orrery.xml'
fault man-warning "renders with warnings" \
    'gunzip usr/share/man/man6/orrery.6.gz && printf ".ZZ unknown\n" >>usr/share/man/man6/orrery.6 && gzip -9n usr/share/man/man6/orrery.6'
fault man-missing-option "does not mention --snapshot" \
    'gunzip usr/share/man/man6/orrery.6.gz && sed -i "s/snapshot/picture/g" usr/share/man/man6/orrery.6 && gzip -9n usr/share/man/man6/orrery.6'
fault old-changelog "changelog's newest entry" \
    'zcat usr/share/doc/orrery/changelog.gz | sed "1s/(.*)/(0.1)/" | gzip -9n >changelog.gz && mv changelog.gz usr/share/doc/orrery/'
fault executable-xml "executable-not-elf-or-script" 'chmod 755 usr/share/xscreensaver/config/orrery.xml'

[[ $failures -eq 0 ]] || exit 1
echo "passed"
