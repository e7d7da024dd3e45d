#!/usr/bin/env python3
"""Rewrites a zip archive so that it depends only on its files' names, contents and modes:
    zip_reproducible.py ZIP
Entries in name order (CPack takes the folder's order, which differs between folders), every one
dated SOURCE_DATE_EPOCH, without the extra fields that carry the builder's user and group ids."""
import os
import sys
import time
import zipfile


def main():
    path = sys.argv[1]
    # Zip times are local times without a zone; UTC keeps the builder's zone out.
    stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
    stamp = max(stamp, (1980, 1, 1, 0, 0, 0))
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


main()
