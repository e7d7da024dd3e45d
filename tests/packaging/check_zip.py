#!/usr/bin/env python3
"""Checks the Windows release archive as a user unpacks it:
    check_zip.py ZIP BUILT_SCR VERSION
its entries, the saver inside it (byte for byte the built one) and its texts. Prints the first
fault and exits 1; prints "passed" otherwise."""
import sys
import zipfile

ENTRIES = {"orrery.scr", "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "LGPL-3.txt", "GPL-3.txt"}

# Words each text must hold, so that an empty or swapped file is caught.
TEXTS = {
    "README.txt": ["Install", "C:\\Windows", "/s", "/p HWND", "/c", "/a HWND", "LICENSE.txt"],
    "LICENSE.txt": ["MIT License", "The Orrery authors"],
    "THIRD-PARTY-NOTICES.txt": ["Qt 5.15.8", "qtbase-opensource-src", "LGPL", "scripts/build-qtcore",
                                "cmake --preset windows", "winpthreads", "GCC RUNTIME LIBRARY EXCEPTION"],
    "LGPL-3.txt": ["GNU LESSER GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007"],
    "GPL-3.txt": ["GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007"],
}


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    archive, built_scr, version = sys.argv[1:4]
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
        for name, words in TEXTS.items():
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
