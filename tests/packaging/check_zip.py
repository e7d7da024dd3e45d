#!/usr/bin/env python3
"""Checks the Windows release archive as a user unpacks it:
    check_zip.py ZIP BUILT_SCR VERSION [QTBASE_SOURCE]
its entries, the saver inside it (byte for byte the built one) and its texts. QTBASE_SOURCE is
the qtbase-source.txt of the QtCore prefix (scripts/build-qtcore writes it): README.txt and the
notices must name that source package version, and the notices every option it was configured
with; the prefix's source package (its source/ folder) must lie beside the zip, and both texts
must name each of its files with its SHA-256 as the Corresponding Source of that QtCore.
Both texts must name the source archive beside the zip with its SHA-256 and commit, and tell whoever
passes the zip on to pass the four source files with it; SHA256SUMS beside the zip must give the
right sum of each of the five release files (four from a tree unpacked from the source archive,
which writes no source archive).
Prints the first fault and exits 1; prints "passed" otherwise."""
import hashlib
import os
import re
import sys
import tarfile
import zipfile

ENTRIES = {"orrery.scr", "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "LGPL-3.txt", "GPL-3.txt"}

# Words each text must hold, so that an empty or swapped file is caught.
TEXTS = {
    "README.txt": ["Install", "C:\\Windows", "/s", "/p HWND", "/c", "/a HWND", "LICENSE.txt",
                   # the oldest Windows, and the settings as each Windows names them
                   "Windows Vista or later", "Settings -> Personalisation -> Lock screen ->",
                   "Display Properties", "Preview", "choose Test", "administrator rights",
                   "choose another screen saver", "Windows 95/98/Me",
                   # the source of the release and of its QtCore, and the relink steps
                   "-source.tar.gz", "qtbase-opensource-src", "ORRERY_QT_PREFIX=",
                   "--defsym=__Z9qBadAllocv=__ZSt17__throw_bad_allocv"],
    "LICENSE.txt": ["MIT License", "The Orrery authors"],
    "THIRD-PARTY-NOTICES.txt": ["Qt 5.15.8", "qtbase-opensource-src", "LGPL", "scripts/build-qtcore",
                                "cmake --preset windows", "winpthreads", "GCC RUNTIME LIBRARY EXCEPTION",
                                "ORRERY_QT_PREFIX=/your/prefix",
                                "--defsym=__Z9qBadAllocv=__ZSt17__throw_bad_allocv"],
    "LGPL-3.txt": ["GNU LESSER GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007"],
    "GPL-3.txt": ["GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007"],
}


def z_text(archive, name):
    try:
        with zipfile.ZipFile(archive) as z:
            return z.read(name).decode("utf-8")
    except (OSError, KeyError, zipfile.BadZipFile) as e:
        fail(f"cannot read {name} from {archive} ({e})")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def qtbase_source(path):
    """The source package version and the configure options of the QtCore prefix."""
    fields = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.partition(": ")
            fields[key] = value.strip()
    version = fields["source"].split()[1]
    # The cross compiler's folder is the builder's; the notices describe it in words.
    options = [o for o in fields["configure"].split() if not o.startswith("CROSS_COMPILE=")]
    return version, options


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def check_qtcore_source(archive, source_dir):
    """The source package files beside the zip, and named with their sums in both texts."""
    names = sorted(os.listdir(source_dir))
    if not any(n.endswith(".dsc") for n in names):
        fail(f"{source_dir} holds no .dsc")
    beside = os.path.dirname(os.path.abspath(archive))
    for text_name in ("README.txt", "THIRD-PARTY-NOTICES.txt"):
        text = " ".join(z_text(archive, text_name).split())
        if "Corresponding Source" not in text:
            fail(f"{text_name} does not say which files are QtCore's Corresponding Source")
        for name in names:
            digest = sha256(os.path.join(source_dir, name))
            if not re.search(re.escape(name) + r"\W{0,3} " + digest, text):
                fail(f"{text_name} does not name {name} with its SHA-256 {digest}")
    for name in names:
        path = os.path.join(beside, name)
        if not os.path.isfile(path) or sha256(path) != sha256(os.path.join(source_dir, name)):
            fail(f"{name} of QtCore's source is not beside {archive}: build the package target")


def check_release_sums(archive, version, qtcore_names):
    """SHA256SUMS beside the zip, right for each release file, and the source archive in the texts."""
    beside = os.path.dirname(os.path.abspath(archive))
    source_archive = f"orrery-{version}-source.tar.gz"
    expected = {os.path.basename(archive), *qtcore_names}
    if os.path.isfile(os.path.join(beside, source_archive)):
        expected.add(source_archive)
    try:
        with open(os.path.join(beside, "SHA256SUMS"), encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        fail(f"no SHA256SUMS beside {archive} ({e})")
    sums = {}
    for line in lines:
        digest, _, name = line.partition("  ")
        sums[name] = digest
    if set(sums) != expected:
        fail(f"SHA256SUMS lists {sorted(sums)}, not the release files {sorted(expected)}")
    for name, digest in sums.items():
        if sha256(os.path.join(beside, name)) != digest:
            fail(f"SHA256SUMS gives {name} the SHA-256 {digest}, which is not that of the file")
    for text_name in ("README.txt", "THIRD-PARTY-NOTICES.txt"):
        text = " ".join(z_text(archive, text_name).split())
        for words in ("pass these four files on with it", "section 4", "section 6", "SHA256SUMS"):
            if words not in text:
                fail(f"{text_name} does not say {words!r}")
        if source_archive in sums:
            with tarfile.open(os.path.join(beside, source_archive)) as t:
                t.next()
                commit = t.pax_headers.get("comment", "")
            for word in (sums[source_archive], f"commit {commit}"):
                if not re.fullmatch("[0-9a-f]{64}|commit [0-9a-f]{40}", word) or word not in text:
                    fail(f"{text_name} does not name {source_archive} with {word!r}")


def main():
    archive, built_scr, version = sys.argv[1:4]
    texts = {name: list(words) for name, words in TEXTS.items()}
    # The archive the texts name is this version's.
    texts["README.txt"].append(f"orrery-{version}-source.tar.gz")
    texts["THIRD-PARTY-NOTICES.txt"].append(f"orrery-{version}-source.tar.gz")
    if len(sys.argv) > 4:
        qt_version, options = qtbase_source(sys.argv[4])
        texts["README.txt"].append(qt_version)
        texts["THIRD-PARTY-NOTICES.txt"].append(qt_version)
        notices_words = set(z_text(archive, "THIRD-PARTY-NOTICES.txt").split())
        for option in options:
            if option not in notices_words:
                fail(f"THIRD-PARTY-NOTICES.txt does not name QtCore's configure option {option}")
        source_dir = os.path.join(os.path.dirname(sys.argv[4]), "source")
        check_qtcore_source(archive, source_dir)
        check_release_sums(archive, version, os.listdir(source_dir))
    try:
        z = zipfile.ZipFile(archive)
    except (OSError, zipfile.BadZipFile) as e:
        fail(f"cannot open {archive} ({e}): build it with cmake --build --preset windows --target package")
    with z:
        names = set(z.namelist())
        if names != ENTRIES:
            fail(f"entries {sorted(names)}, expected {sorted(ENTRIES)}")
        if z.testzip() is not None:
            fail(f"{z.testzip()} is damaged")
        with open(built_scr, "rb") as f:
            if z.read("orrery.scr") != f.read():
                fail(f"orrery.scr in the archive is not the built one ({built_scr})")
        for name, words in texts.items():
            text = z.read(name).decode("utf-8")
            # Notepad before Windows 10 shows a text with bare LF line ends as one line.
            if text.count("\n") != text.count("\r\n"):
                fail(f"{name} has line ends other than CRLF")
            for word in words:
                if word not in text:
                    fail(f"{name} does not mention {word!r}")
        readme = z.read("README.txt").decode("utf-8")
        if version not in readme or "@PROJECT_VERSION@" in readme:
            fail(f"README.txt does not name version {version}")
    print("passed")


main()
