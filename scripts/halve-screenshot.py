#!/usr/bin/env python3
"""Halves a screenshot of HalvaneTest for the README: each 2 x 2 block of pixels becomes their mean, and
the colours are cut to a palette of 256 by median cut, which keeps a textured scene's picture small.

    python3 scripts/halve-screenshot.py SHOT.png OUT.png
"""

import os
import struct
import sys
import zlib
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from png import read_png  # noqa: E402

PALETTE_SIZE = 256


def halved(width, height, rows):
    pixels = []
    for y in range(0, height - 1, 2):
        a, b = rows[y], rows[y + 1]
        row = []
        for i in range(0, (width // 2) * 6, 6):
            row.append(tuple((a[i + c] + a[i + 3 + c] + b[i + c] + b[i + 3 + c] + 2) // 4 for c in range(3)))
        pixels.append(row)
    return pixels


def median_cut(counts):
    """Boxes of colours, split at the weighted median of their widest channel until there are enough.
    Returns the palette and, for every colour, its entry."""
    boxes = [list(counts)]
    while len(boxes) < PALETTE_SIZE:
        widest, channel, spread = None, 0, 0
        for index, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for c in range(3):
                values = [colour[c] for colour in box]
                if max(values) - min(values) > spread:
                    widest, channel, spread = index, c, max(values) - min(values)
        if widest is None:
            break
        box = sorted(boxes.pop(widest), key=lambda colour: colour[channel])
        total, running, cut = sum(counts[colour] for colour in box), 0, 1
        for cut, colour in enumerate(box[:-1], start=1):
            running += counts[colour]
            if running * 2 >= total:
                break
        boxes += [box[:cut], box[cut:]]
    palette, entry = [], {}
    for box in boxes:
        weight = sum(counts[colour] for colour in box)
        palette.append(tuple((sum(colour[c] * counts[colour] for colour in box) + weight // 2) // weight
                             for c in range(3)))
        for colour in box:
            entry[colour] = len(palette) - 1
    return palette, entry


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    pixels = halved(*read_png(sys.argv[1]))
    palette, entry = median_cut(Counter(p for row in pixels for p in row))
    raw = b"".join(b"\0" + bytes(entry[p] for p in row) for row in pixels)
    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 3, 0, 0, 0)
    with open(sys.argv[2], "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"PLTE", b"".join(bytes(colour) for colour in palette)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
