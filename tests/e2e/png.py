"""Reads the PNG files the end-to-end tests get from HalvaneTest's screenshot writer: 8-bit RGB, not
interlaced. One reader for every test module, so that each compares pixels the same way."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(path):
    """Width and height from the header alone."""
    with open(path, "rb") as f:
        header = f.read(24)
    assert header[:8] == SIGNATURE, "not a PNG file"
    return struct.unpack(">II", header[16:24])


def read_png(path):
    """Width, height and the rows (top first) as bytes objects of r, g, b triples."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == SIGNATURE, "not a PNG file"
    position, chunks, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks += body
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 2, 0), f"not 8-bit RGB: {header}"
    raw = zlib.decompress(chunks)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, corner = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def read_pixels(path):
    """The rows (top first) as lists of (r, g, b) tuples."""
    _, _, rows = read_png(path)
    return [[tuple(row[i:i + 3]) for i in range(0, len(row), 3)] for row in rows]
