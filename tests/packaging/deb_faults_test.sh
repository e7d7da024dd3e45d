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

# unharden PROGRAM PROPERTY: takes one hardening property out of an ELF program in place, as a
# build without that flag would have left it: relro (its GNU_RELRO header), now (the BIND_NOW and
# NOW flags) or pie (an ET_EXEC type).
unharden() {
    python3 - "$1" "$2" <<'EOF'
import struct, sys
path, what = sys.argv[1:]
elf = bytearray(open(path, "rb").read())
if what == "pie":
    struct.pack_into("<H", elf, 16, 2)
phoff, = struct.unpack_from("<Q", elf, 32)
phentsize, phnum = struct.unpack_from("<HH", elf, 54)
for header in range(phoff, phoff + phnum * phentsize, phentsize):
    kind, = struct.unpack_from("<I", elf, header)
    if what == "relro" and kind == 0x6474E552:
        struct.pack_into("<I", elf, header, 0)
    if what == "now" and kind == 2:
        offset, = struct.unpack_from("<Q", elf, header + 8)
        size, = struct.unpack_from("<Q", elf, header + 32)
        for entry in range(offset, offset + size, 16):
            tag, value = struct.unpack_from("<qQ", elf, entry)
            if tag == 30:                # DT_FLAGS: DF_BIND_NOW
                value &= ~0x8
            if tag == 0x6FFFFFFB:        # DT_FLAGS_1: DF_1_NOW
                value &= ~0x1
            struct.pack_into("<qQ", elf, entry, tag, value)
open(path, "wb").write(elf)
EOF
}

failures=0
# repack NAME SHELL_CODE: the package as $tmp/NAME.deb, SHELL_CODE run in its unpacked folder.
repack() {
    local name=$1 edit=$2
    local dir=$tmp/$name
    rm -rf "$dir"
    dpkg-deb -R "$deb" "$dir" || { echo "FAIL ($name): cannot unpack"; failures=$((failures + 1)); return 1; }
    (cd "$dir" && eval "$edit" && find usr -type f -exec md5sum {} + >DEBIAN/md5sums) || {
        echo "FAIL ($name): cannot make the change"; failures=$((failures + 1)); return 1; }
    dpkg-deb --root-owner-group -b "$dir" "$tmp/$name.deb" >/dev/null || {
        echo "FAIL ($name): cannot repack"; failures=$((failures + 1)); return 1; }
}

# fault NAME EXPECTED_MESSAGE SHELL_CODE: the package repacked with SHELL_CODE's fault must fail the
# check with that message.
fault() {
    local name=$1 expected=$2 out
    repack "$name" "$3" || return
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
fault depends-other-qt "Depends lacks libqt5core5a or libqt5core5t64" 'sed -i -E "s/ libqt5core5(a|t64) / libqt5core5 /" DEBIAN/control'
fault bad-xml "not well-formed" 'sed -i "s|</screensaver>||" usr/share/xscreensaver/config/orrery.xml'
fault no-root-command 'no <command arg="--root"/>' 'sed -i "s|<command arg=\"--root\"/>||" usr/share/xscreensaver/config/orrery.xml'
fault man-warning "renders with warnings" \
    'gunzip usr/share/man/man6/orrery.6.gz && printf ".ZZ unknown\n" >>usr/share/man/man6/orrery.6 && gzip -9n usr/share/man/man6/orrery.6'
fault man-missing-option "does not mention --snapshot" \
    'gunzip usr/share/man/man6/orrery.6.gz && sed -i "s/snapshot/picture/g" usr/share/man/man6/orrery.6 && gzip -9n usr/share/man/man6/orrery.6'
fault old-changelog "changelog's newest entry" \
    'zcat usr/share/doc/orrery/changelog.gz | sed "1s/(.*)/(0.1)/" | gzip -9n >changelog.gz && mv changelog.gz usr/share/doc/orrery/'
fault executable-xml "executable-not-elf-or-script" 'chmod 755 usr/share/xscreensaver/config/orrery.xml'
fault license-copy "files in the package" 'cp usr/share/doc/orrery/copyright usr/share/doc/orrery/LICENSE'
fault no-recommends "Recommends lacks xscreensaver" 'sed -i "/^Recommends:/d" DEBIAN/control'
fault depends-gl "Depends names an OpenGL library: libgl1" 'sed -i "s/^Depends: /Depends: libgl1, /" DEBIAN/control'
fault xml-no-year "does not end 'Written by" 'sed -i "s/; 2026\././" usr/share/xscreensaver/config/orrery.xml'
fault man-no-author "has no AUTHOR section" \
    'gunzip usr/share/man/man6/orrery.6.gz && sed -i "/^\.SH AUTHOR/d" usr/share/man/man6/orrery.6 && gzip -9n usr/share/man/man6/orrery.6'

desktop=usr/share/applications/screensavers/orrery.desktop
fault no-desktop "files in the package" "rm $desktop"
fault desktop-error "orrery.desktop is not valid" "sed -i /^Type=/d $desktop"
fault desktop-warning "orrery.desktop is not valid" "echo Encoding=UTF-8 >>$desktop"
fault desktop-other-program "does not start the packaged hack" "sed -i 's|^Exec=.*|Exec=orrery --root|' $desktop"
fault desktop-no-category "not in the Screensaver category" "sed -i 's/^Categories=.*/Categories=Game;/' $desktop"

watch_entry=usr/share/orrery/orrery-watch.desktop
fault watch-entry-error "orrery-watch.desktop is not valid" "sed -i /^Type=/d $watch_entry"
fault watch-entry-shown "orrery-watch.desktop: Exec=" "sed -i /^NoDisplay=/d $watch_entry"
fault watch-man-missing-option "orrery-watch.1 does not mention --disable" \
    'gunzip usr/share/man/man1/orrery-watch.1.gz && sed -i "s/disable/turn off/g" usr/share/man/man1/orrery-watch.1 && gzip -9n usr/share/man/man1/orrery-watch.1'
fault watch-no-pie "usr/bin/orrery-watch is not position-independent" "unharden usr/bin/orrery-watch pie"

program=usr/libexec/xscreensaver/orrery
fault no-relro "no read-only relocations" "unharden $program relro"
fault no-bindnow "does not bind its symbols at start-up" "unharden $program now"
fault no-pie "not position-independent" "unharden $program pie"
fault no-fortify "calls no fortified libc function" "perl -0777 -pi -e 's/_chk\\0/_chX\\0/g' $program"
fault no-stack-protector "has no stack protector" "perl -0777 -pi -e 's/__stack_chk_fail\\0/__stack_chk_faiX\\0/g' $program"
fault comment-section "unneeded section .comment" "strip -o $program $(readlink -f "$built")"
# libX11's name, of the same length, made an OpenGL library's, as a link with GLX would need one.
fault needs-gl "needs an OpenGL library: libGLX.so.6" "perl -0777 -pi -e 's/\\0libX11\\.so\\.6\\0/\\0libGLX.so.6\\0/' $program"

# The names a build on the other release writes are as good as this one's.
names() {
    local release=$1 out
    repack "debian$release-names" "$2" || return
    out=$("$check" "$tmp/debian$release-names.deb" "$built" "$version") ||
        { echo "FAIL (debian$release-names): the check refused Debian $release's library names: $out"; failures=$((failures + 1)); }
}
names 12 'sed -i -E "s/ libqt5core5t64 / libqt5core5a /; s/ libpng16-16t64 / libpng16-16 /" DEBIAN/control'
names 13 'sed -i -E "s/ libqt5core5a / libqt5core5t64 /; s/ libpng16-16 / libpng16-16t64 /" DEBIAN/control'

[[ $failures -eq 0 ]] || exit 1
echo "passed"
