#!/usr/bin/env python3
"""Draws the saver's icon and writes it as orrery.ico: 48, 32 and 16 pixels square, 16 colours.

The design lives here: a white circle outline with three coloured dots on a dark grey orbit
around it, the dots spaced a third of a turn apart, the rest transparent. Every shape is
sampled 4 x 4 times per pixel; a pixel takes the colour of the topmost shape that covers at
least half of it. The file is written byte by byte (icon directory, then per image a
BITMAPINFOHEADER, the palette, the 4-bit colour rows and the 1-bit transparency mask, both
bottom row first), so nothing beyond the Python standard library is needed.

    python3 make_icon.py [output]     (default: orrery.ico next to this script)
"""
import math
import os
import struct
import sys

# The 16 colours of the standard VGA palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
DARK_GREY, WHITE, YELLOW, CYAN, LIGHT_RED = 8, 15, 11, 14, 9

SIZES = (48, 32, 16)
SAMPLES = 4


def shapes(size):
    """The shapes of one image, bottom first: (colour, test of a point in pixel units)."""
    centre = size / 2.0
    ring_radius = 0.27 * size
    ring_half_width = max(0.75, size / 28.0)
    orbit_radius = 0.41 * size
    orbit_half_width = max(0.5, size / 64.0)
    dot_radius = max(1.6, size / 11.0)

    def distance(x, y):
        return math.hypot(x - centre, y - centre)

    result = []
    if size >= 32:
        result.append((DARK_GREY, lambda x, y: abs(distance(x, y) - orbit_radius) <= orbit_half_width))
    result.append((WHITE, lambda x, y: abs(distance(x, y) - ring_radius) <= ring_half_width))
    for colour, degrees in ((YELLOW, 40.0), (CYAN, 160.0), (LIGHT_RED, 280.0)):
        angle = math.radians(degrees)
        dx = centre + orbit_radius * math.cos(angle)
        dy = centre - orbit_radius * math.sin(angle)
        result.append((colour, lambda x, y, dx=dx, dy=dy: math.hypot(x - dx, y - dy) <= dot_radius))
    return result


def render(size):
    """Rows top first; each pixel a palette index, or None where the icon is transparent."""
    image = []
    layers = shapes(size)
    for row in range(size):
        line = []
        for column in range(size):
            chosen = None
            for colour, inside in layers:
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(column + (sx + 0.5) / SAMPLES, row + (sy + 0.5) / SAMPLES):
                            hits += 1
                if hits * 2 >= SAMPLES * SAMPLES:
                    chosen = colour
            line.append(chosen)
        image.append(line)
    return image


def row_bytes(bits_per_pixel, width):
    return (bits_per_pixel * width + 31) // 32 * 4


def encode(size, image):
    """One image as stored in an icon file: header, palette, colour rows, mask rows."""
    colour_stride = row_bytes(4, size)
    mask_stride = row_bytes(1, size)
    colour = bytearray()
    mask = bytearray()
    for line in reversed(image):
        packed = bytearray(colour_stride)
        bits = bytearray(mask_stride)
        for column, index in enumerate(line):
            if index is None:
                bits[column // 8] |= 0x80 >> (column % 8)
                index = 0
            packed[column // 2] |= index << (4 if column % 2 == 0 else 0)
        colour += packed
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 4, 0, len(colour) + len(mask), 0, 0, 0, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(colour) + bytes(mask)


def icon_file():
    images = [(size, encode(size, render(size))) for size in SIZES]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b''
    for size, data in images:
        entries += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return directory + entries + b''.join(data for _, data in images)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'orrery.ico')
    with open(output, 'wb') as file:
        file.write(icon_file())


if __name__ == '__main__':
    main()
