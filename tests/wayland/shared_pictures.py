#!/usr/bin/env python3
"""shared_pictures.py PID SCREENSHOT...: each screenshot (a PNG) is, pixel for pixel, one of the
pictures that the saver PID shares with the compositor: its wl_shm buffers, the XRGB8888 memory it
maps as /memfd:orrery-picture. Read from /proc/PID/mem, which the saver's own user and root may
read; stop the saver first, so that no buffer changes meanwhile. Prints one line per screenshot and
exits 0 when every one matched, 1 when one did not or there was nothing to compare."""

import os
import subprocess
import sys


def shared_buffers(pid):
    buffers = []
    with open("/proc/%s/maps" % pid) as maps, open("/proc/%s/mem" % pid, "rb") as memory:
        for line in maps:
            if "/memfd:orrery-picture" not in line:
                continue
            start, end = (int(address, 16) for address in line.split()[0].split("-"))
            memory.seek(start)
            buffers.append(memory.read(end - start))
    return buffers


def rgb_of(words):
    """Blue, green, red, unused in memory (0xXXRRGGBB little-endian) to RGB."""
    rgb = bytearray(len(words) // 4 * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = words[2::4], words[1::4], words[0::4]
    return bytes(rgb)


def differing(a, b):
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def main():
    pid, shots = sys.argv[1], sys.argv[2:]
    buffers = shared_buffers(pid)
    matched = bool(shots)
    for shot in shots:
        screen = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        # A mapping is whole pages; a picture of the screenshot's size is its start.
        words = len(screen) // 3 * 4
        page = os.sysconf("SC_PAGE_SIZE")
        pictures = [rgb_of(buffer[:words]) for buffer in buffers if len(buffer) == (words + page - 1) // page * page]
        if screen and screen in pictures:
            print("%s: one of the saver's %d pictures" % (shot, len(buffers)))
            continue
        matched = False
        fewest = min((differing(screen, picture) for picture in pictures), default=None)
        print("%s: none of the saver's %d pictures (%d of its size); the nearest differs in %s of %d pixels"
              % (shot, len(buffers), len(pictures), fewest, len(screen) // 3))
    return 0 if matched else 1


if __name__ == "__main__":
    sys.exit(main())
