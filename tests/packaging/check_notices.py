#!/usr/bin/env python3
"""Checks that THIRD-PARTY-NOTICES names exactly what a package's program is made of:
    check_notices.py NOTICES scr LINK_MAP BUILD_DIR
    check_notices.py NOTICES deb PACKAGE.deb
    check_notices.py NOTICES qtcore LINK_MAP QT_PREFIX
The "scr:" lines name every archive and object file of the build machine that orrery.scr's link
map takes code from (QtCore by member); the "deb:" lines name every shared library the Linux
programs in the .deb need. The notices name every copyright holder that the sources of the QtCore
members in the link map name: each member's .cpp and the headers the cross compiler includes for
it, read from the source package that QT_PREFIX keeps (scripts/build-qtcore). Prints each
difference and exits 1; prints "passed" otherwise."""
import glob
import os
import re
import subprocess
import sys
import tempfile

# QtCore is named member by member: the licence steps name the objects that are linked.
BY_MEMBER = {"libQt5Core.a"}
PROGRAMS_IN_DEB = ["usr/libexec/xscreensaver/orrery", "usr/bin/orrery-watch"]


def fail(faults):
    for fault in faults:
        print("FAIL: " + fault)
    sys.exit(1)


def named(notices, kind):
    names = set()
    with open(notices, encoding="utf-8") as f:
        for line in f:
            match = re.match(rf"\s*{kind}:\s*(.*)", line)
            if match:
                # On a "deb:" line the first word is the library; the rest says where it is from.
                words = match.group(1).split()
                names.update(words[:1] if kind == "deb" else words)
    return names


def linked(link_map, build_dir):
    """The files outside the build that the link took code from, as the map lists them."""
    build_dir = os.path.realpath(build_dir)

    def ours(path):
        return not os.path.isabs(path) or os.path.realpath(path).startswith(build_dir + os.sep)

    names = set()
    in_members = False
    with open(link_map, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            # The map opens with the archive members the link took, each "archive(member)" at
            # the start of a line; then come the LOAD lines of every file on the command line.
            if line.startswith("Archive member included"):
                in_members = True
            elif re.match(r"(Allocating common symbols|Discarded input sections|Memory Configuration)", line):
                in_members = False
            elif in_members:
                match = re.match(r"(\S+)\((\S+)\)$", line)
                if match and not ours(match.group(1)):
                    archive = os.path.basename(match.group(1))
                    names.add(f"{archive}({match.group(2)})" if archive in BY_MEMBER else archive)
            elif line.startswith("LOAD "):
                path = line[5:].strip()
                if path.endswith((".o", ".obj")) and not ours(path):
                    names.add(os.path.basename(path))
    return names


def needed(deb):
    """The shared libraries that the programs in the package need."""
    libraries = set()
    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        for program in PROGRAMS_IN_DEB:
            out = subprocess.run(["readelf", "-d", os.path.join(root, program)], capture_output=True, text=True,
                                 check=True).stdout
            libraries |= set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out))
    return libraries


# As QtCore's own build compiles its objects for this target (Makefile.Release of src/corelib), as
# far as the choice of included headers goes.
QT_COMPILE = ["i686-w64-mingw32-g++-posix", "-std=c++17", "-msse2", "-DQT_BUILD_CORE_LIB", "-DQT_NO_DEBUG",
              "-DUNICODE", "-D_UNICODE", "-DWIN32", "-DMINGW_HAS_SECURE_API=1", "-D_WIN32_WINNT=0x0601"]


def holders(path):
    """The holders a source file's "Copyright (C) YEARS HOLDER" lines name, without their contact."""
    found = set()
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = re.search(r"Copyright \(C\) [0-9, -]+(?:by )?([^,<(]+)", line)
            if match:
                found.add(match.group(1).strip().rstrip("."))
    return found


def qtcore_sources(link_map, build_dir, prefix, tree):
    """Each linked QtCore member's .cpp in the unpacked source TREE, with the files it includes."""
    members = [re.match(r"libQt5Core\.a\((.+)\.o\)$", n).group(1)
               for n in linked(link_map, build_dir) if n.startswith("libQt5Core.a(")]
    if not members:
        fail([f"the link map {link_map} names no QtCore member"])
    # The generated configuration headers exist only in the prefix; the rest resolves to the source.
    versioned = glob.glob(os.path.join(prefix, "include/QtCore/5.*"))
    if len(versioned) != 1:
        fail([f"{prefix}/include/QtCore has no single folder of private headers"])
    version = os.path.basename(versioned[0])
    includes = []
    for root in (tree, prefix):
        for sub in ("include", "include/QtCore", f"include/QtCore/{version}", f"include/QtCore/{version}/QtCore"):
            includes += ["-I", os.path.join(root, sub)]
    includes += ["-I", os.path.join(prefix, "mkspecs/win32-g++")]
    sources = {}
    for member in members:
        cpp = glob.glob(os.path.join(tree, "src/corelib/**", member + ".cpp"), recursive=True)
        if len(cpp) != 1:
            fail([f"found {len(cpp)} files {member}.cpp in QtCore's source for {member}.o"])
        deps = subprocess.run(QT_COMPILE + includes + ["-M", cpp[0]], capture_output=True, text=True)
        if deps.returncode != 0:
            fail([f"cannot list the headers of {cpp[0]}: {deps.stderr.strip()}"])
        files = {os.path.realpath(w) for w in deps.stdout.replace("\\\n", " ").split()[1:]}
        sources[member] = sorted(f for f in files if f.startswith((os.path.realpath(tree) + os.sep,
                                                                   os.path.realpath(prefix) + os.sep)))
    return sources


def qtcore_holders(notices, link_map, prefix):
    dsc = glob.glob(os.path.join(prefix, "source", "*.dsc"))
    if len(dsc) != 1:
        fail([f"{prefix}/source holds no single .dsc of QtCore's source package"])
    with open(notices, encoding="utf-8") as f:
        text = " ".join(f.read().split())
    with tempfile.TemporaryDirectory() as tmp:
        tree = os.path.join(tmp, "qtbase")
        subprocess.run(["dpkg-source", "-q", "-x", dsc[0], tree], check=True, capture_output=True)
        faults = []
        everyone = set()
        for member, files in qtcore_sources(link_map, os.path.dirname(link_map), prefix, tree).items():
            for path in files:
                everyone |= holders(path)
                faults += [f"{os.path.relpath(path, tree)} (of {member}.o) names {holder}, which the notices do not"
                           for holder in sorted(holders(path)) if holder not in text]
    if not everyone:
        fail(["the linked QtCore sources name no copyright holder"])
    if faults:
        fail(faults)
    print("passed: " + "; ".join(sorted(everyone)))


def main():
    notices, kind = sys.argv[1:3]
    if kind == "qtcore":
        qtcore_holders(notices, sys.argv[3], sys.argv[4])
        return
    if kind == "scr":
        actual = linked(sys.argv[3], sys.argv[4])
        where = f"the link map {sys.argv[3]}"
    else:
        actual = needed(sys.argv[3])
        where = f"the programs in {sys.argv[3]}"
    if not actual:
        fail([f"{where} names nothing"])
    stated = named(notices, kind)
    has, does = ("have", "do") if kind == "deb" else ("has", "does")
    faults = [f"{where} {has} {name}, which the notices' {kind}: lines do not name"
              for name in sorted(actual - stated)]
    faults += [f"the notices' {kind}: lines name {name}, which {where} {does} not have"
               for name in sorted(stated - actual)]
    if faults:
        fail(faults)
    print("passed: " + " ".join(sorted(actual)))


main()
