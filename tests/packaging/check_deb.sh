#!/usr/bin/env bash
# Checks the Debian package as a user would get it:
#   check_deb.sh DEB BUILT_ORRERY VERSION
# its file list, its control fields, the XScreenSaver settings file, the desktop entry, the manual
# page, the program inside it (built and stripped as Debian builds its own), and lintian with its
# informational and pedantic tags. Prints the first fault and exits 1; prints "passed" otherwise.
set -u
deb=$1
built=$2
version=$3

fail() { echo "FAIL: $*"; exit 1; }

[[ -f $deb ]] || fail "no package $deb: build it with cmake --build --preset linux --target package"
[[ $deb -nt $built ]] || fail "$deb is older than $built: build the package target again"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Files, not directories, exactly these: no test or benchmark binary may slip in.
expected="./usr/bin/orrery-watch
./usr/libexec/xscreensaver/orrery
./usr/share/applications/screensavers/orrery.desktop
./usr/share/doc/orrery/THIRD-PARTY-NOTICES
./usr/share/doc/orrery/changelog.gz
./usr/share/doc/orrery/copyright
./usr/share/man/man1/orrery-watch.1.gz
./usr/share/man/man6/orrery.6.gz
./usr/share/orrery/orrery-watch.desktop
./usr/share/xscreensaver/config/orrery.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort) || fail "dpkg-deb cannot list $deb"
[[ $files == "$expected" ]] || fail "files in the package:
$files
expected:
$expected"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == orrery ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), expected $version"
[[ $(field Architecture) == amd64 ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == x11 ]] || fail "Section: $(field Section)"
[[ $(field Priority) == optional ]] || fail "Priority: $(field Priority)"
depends=$(field Depends)
# Each library by the name of the release that built the package: Debian 13 renamed two for its
# 64-bit time_t (and its new packages provide the old names, so Debian 12's still install there).
for libs in libc6 libqt5core5a/libqt5core5t64 libx11-6 libstdc++6 libpng16-16/libpng16-16t64; do
    found=false
    for lib in ${libs//\// }; do
        [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] && found=true
    done
    $found || fail "Depends lacks ${libs//\// or }: '$depends'"
done
[[ ", $(field Recommends)," == *", xscreensaver,"* ]] || fail "Recommends lacks xscreensaver: '$(field Recommends)'"
# The saver draws without OpenGL, so nothing in the package needs an OpenGL library.
gl=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }' | grep -E '^lib(gl|egl|glx|opengl|gles|glvnd)[0-9a-z-]*$')
[[ -z $gl ]] || fail "Depends names an OpenGL library: $(echo $gl)"

dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb cannot unpack $deb"
root=$tmp/root

# The settings file: XScreenSaver's format, starting the hack on its window.
xml_fault=$(python3 - "$root/usr/share/xscreensaver/config/orrery.xml" 2>&1 <<'EOF'
import re, sys, xml.etree.ElementTree as ET
try:
    top = ET.parse(sys.argv[1]).getroot()
except ET.ParseError as e:
    sys.exit(f"not well-formed: {e}")
def need(ok, what):
    if not ok:
        sys.exit(what)
need(top.tag == "screensaver" and top.get("name") == "orrery", f"root element {top.tag} {top.attrib}")
need(top.get("_label"), "no _label")
need([c.get("arg") for c in top.iter("command")] == ["--root"], "no <command arg=\"--root\"/>")
description = (top.findtext("_description") or "").strip()
need(description, "no _description")
# As XScreenSaver's own hacks end theirs: who wrote it, and the year.
need(re.search(r"Written by [^;]+; [0-9]{4}\.$", description), "_description does not end 'Written by ...; YEAR.'")
delay = [n for n in top.iter("number") if n.get("arg") == "--delay %"]
need(delay and delay[0].get("default") == "10000", "no --delay control defaulting to 10000")
need(any(b.get("arg-set") == "--fps" for b in top.iter("boolean")), "no --fps control")
EOF
) || fail "orrery.xml: $xml_fault"

# The desktop entry that desktops listing screen savers from this folder read, as Debian's hack
# packages write theirs. Its validator's only hint for them (no main category) is how such entries
# stay out of the application menu.
desktop=$root/usr/share/applications/screensavers/orrery.desktop
validation=$(desktop-file-validate "$desktop" 2>&1) || fail "orrery.desktop is not valid: $validation"
validation=$(grep -v ': hint: ' <<<"$validation")
[[ -z $validation ]] || fail "orrery.desktop is not valid: $validation"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == "/usr/libexec/xscreensaver/orrery --root" ]] ||
    fail "orrery.desktop does not start the packaged hack: Exec=$(entry Exec)"
[[ $(entry TryExec) == /usr/libexec/xscreensaver/orrery ]] || fail "orrery.desktop: TryExec=$(entry TryExec)"
[[ $(entry Categories) == *Screensaver\;* ]] || fail "orrery.desktop is not in the Screensaver category"
[[ $(entry Type) == Application && -n $(entry Name) && -n $(entry Comment) ]] ||
    fail "orrery.desktop lacks Type=Application, a Name or a Comment"

# The watcher's autostart entry, which `orrery-watch --enable` copies into ~/.config/autostart:
# valid, starting the watcher, and out of the menu.
watch_entry=$root/usr/share/orrery/orrery-watch.desktop
validation=$(desktop-file-validate "$watch_entry" 2>&1) || fail "orrery-watch.desktop is not valid: $validation"
[[ -z $validation ]] || fail "orrery-watch.desktop is not valid: $validation"
watch_value() { sed -n "s/^$1=//p" "$watch_entry"; }
[[ $(watch_value Exec) == orrery-watch && $(watch_value NoDisplay) == true ]] ||
    fail "orrery-watch.desktop: Exec=$(watch_value Exec), NoDisplay=$(watch_value NoDisplay)"

# The programs, built with Debian's hardening flags and stripped as dh_strip strips.
for name in usr/libexec/xscreensaver/orrery usr/bin/orrery-watch; do
    program=$root/$name
    readelf -W -h "$program" | grep -q 'Type: *DYN' || fail "$name is not position-independent"
    readelf -W -l "$program" | grep -q GNU_RELRO || fail "$name has no read-only relocations (-z relro)"
    readelf -W -d "$program" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' ||
        fail "$name does not bind its symbols at start-up (-z now)"
    symbols=$(readelf -W --dyn-syms "$program")
    grep -Eq ' __[a-z_]+_chk@' <<<"$symbols" || fail "$name calls no fortified libc function (_FORTIFY_SOURCE)"
    grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$name has no stack protector"
    readelf -S "$program" | grep -q '\.symtab' && fail "$name is not stripped"
    gl=$(readelf -W -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | grep -E '^lib(GL|EGL|GLX|OpenGL|GLES)')
    [[ -z $gl ]] || fail "$name needs an OpenGL library: $(echo $gl)"
    unneeded=$(readelf -W -S "$program" | grep -oE ' \.(comment|note) ')
    [[ -z $unneeded ]] || fail "$name keeps the unneeded section$unneeded"
done
program=$root/usr/libexec/xscreensaver/orrery

# The manual page renders without a warning and names every option the program knows.
man_page=$root/usr/share/man/man6/orrery.6.gz
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >"$tmp/man.txt") ||
    fail "man cannot render orrery.6: $warnings"
[[ -z $warnings ]] || fail "orrery.6 renders with warnings: $warnings"
grep -q '^AUTHOR' "$tmp/man.txt" || fail "orrery.6 has no AUTHOR section"
help=$("$program" --help) || fail "the packaged program fails with --help"
# Both say where the package puts the program, which is off PATH, for running it by hand.
installed=/usr/libexec/xscreensaver/orrery
grep -qF -- "$installed" <<<"$help" || fail "the packaged program's --help does not name $installed"
synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' "$tmp/man.txt")
grep -qF -- "$installed" <<<"$synopsis" || fail "orrery.6's SYNOPSIS does not name $installed: $synopsis"
options=$(grep -o -E -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
for option in $options --delay --fps; do
    grep -q -F -- "$option" "$tmp/man.txt" || fail "orrery.6 does not mention $option"
done

# The watcher's manual page likewise, with every option it knows.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/orrery-watch.1.gz" 2>&1 >"$tmp/watch-man.txt") ||
    fail "man cannot render orrery-watch.1: $warnings"
[[ -z $warnings ]] || fail "orrery-watch.1 renders with warnings: $warnings"
watch_help=$("$root/usr/bin/orrery-watch" --help) || fail "the packaged orrery-watch fails with --help"
for option in $(grep -o -E -- '--[a-z][a-z-]*' <<<"$watch_help" | sort -u); do
    grep -q -F -- "$option" "$tmp/watch-man.txt" || fail "orrery-watch.1 does not mention $option"
done

head -n1 "$root/usr/share/doc/orrery/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in Debian's machine-readable format"

# A new project version needs its entry at the top of packaging/linux/changelog.
top=$(zcat "$root/usr/share/doc/orrery/changelog.gz" | head -n1)
[[ $top == "orrery ($version) "* ]] || fail "changelog's newest entry is '$top', not version $version"

lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb" >"$tmp/lintian.txt" 2>&1 ||
    fail "lintian: $(grep -v 'running with root privileges' "$tmp/lintian.txt")"
echo "passed"
