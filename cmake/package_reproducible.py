#!/usr/bin/env python3
"""Rewrites a package that CPack wrote so that it depends only on its files' names, contents and
modes, not on the folder, the user or the umask of the build:
    package_reproducible.py PACKAGE.zip|PACKAGE.deb
A zip gets its entries in name order (CPack takes the folder's order), every one dated
SOURCE_DATE_EPOCH, without the extra fields that carry the builder's user and group ids. A .deb
gets the mode 0644 on its three members, as dpkg-deb writes them (CPack takes the umask's)."""
import os
import sys
import time
import zipfile


def zip_in_name_order(path):
    # Zip times are local times without a zone; UTC keeps the builder's zone out.
    stamp = max(time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6], (1980, 1, 1, 0, 0, 0))
    with zipfile.ZipFile(path) as z:
        entries = sorted(((info, z.read(info)) for info in z.infolist()), key=lambda e: e[0].filename)
    temporary = path + ".part"
    with zipfile.ZipFile(temporary, "w") as out:
        for old, data in entries:
            info = zipfile.ZipInfo(old.filename, date_time=stamp)
            info.create_system = 3  # Unix, so that the mode below is read
            info.external_attr = old.external_attr & 0xFFFF0000
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, data, compresslevel=9)
    os.replace(temporary, path)


def deb_members_0644(path):
    # An ar archive: "!<arch>\n", then per member a 60-byte header (name 16, time 12, uid 6,
    # gid 6, mode 8, size 10, "`\n") and the data, padded to an even length.
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        if data[:8] != b"!<arch>\n":
            sys.exit(f"{path} is not an ar archive")
        offset = 8
        while offset < len(data):
            header = data[offset:offset + 60]
            if header[58:60] != b"`\n":
                sys.exit(f"{path}: bad member header at {offset}")
            data[offset + 40:offset + 48] = b"100644  "
            size = int(header[48:58])
            offset += 60 + size + size % 2
        f.seek(0)
        f.write(data)


def main():
    path = sys.argv[1]
    if path.endswith(".zip"):
        zip_in_name_order(path)
    elif path.endswith(".deb"):
        deb_members_0644(path)
    else:
        sys.exit(f"{path}: neither a zip nor a .deb")


main()
