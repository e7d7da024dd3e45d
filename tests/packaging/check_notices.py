#!/usr/bin/env python3
"""Checks that THIRD-PARTY-NOTICES names exactly what a package's program is made of:
    check_notices.py NOTICES scr LINK_MAP BUILD_DIR
    check_notices.py NOTICES deb PACKAGE.deb
The "scr:" lines name every archive and object file of the build machine that orrery.scr's link
map takes code from (QtCore by member); the "deb:" lines name every shared library the Linux
program in the .deb needs. Prints each difference and exits 1; prints "passed" otherwise."""
import os
import re
import subprocess
import sys
import tempfile

# QtCore is named member by member: the licence steps name the objects that are linked.
BY_MEMBER = {"libQt5Core.a"}
PROGRAM_IN_DEB = "usr/libexec/xscreensaver/orrery"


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
    """The shared libraries that the program in the package needs."""
    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        program = os.path.join(root, PROGRAM_IN_DEB)
        out = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out))


def main():
    notices, kind = sys.argv[1:3]
    if kind == "scr":
        actual = linked(sys.argv[3], sys.argv[4])
        where = f"the link map {sys.argv[3]}"
    else:
        actual = needed(sys.argv[3])
        where = f"the program in {sys.argv[3]}"
    if not actual:
        fail([f"{where} names nothing"])
    stated = named(notices, kind)
    faults = [f"{where} has {name}, which the notices' {kind}: lines do not name"
              for name in sorted(actual - stated)]
    faults += [f"the notices' {kind}: lines name {name}, which {where} does not have"
               for name in sorted(stated - actual)]
    if faults:
        fail(faults)
    print("passed: " + " ".join(sorted(actual)))


main()
