#!/usr/bin/env python3
"""A window picture (PNG, not interlaced, RGB or RGBA, 8 or 16 bits) as a
24-bit BMP for talvorn.exe's resources, laid on the windows' grey, since a
static control draws a bitmap without its transparency."""
import struct
import sys
import zlib

BACKGROUND = (0xF0, 0xF0, 0xF0)


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    assert colour in (2, 6) and depth in (8, 16) and interlace == 0, "unsupported PNG"
    channels = 3 if colour == 2 else 4
    step = channels * depth // 8
    stride = width * step
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(line)
        previous = line
    pixels = []
    for line in rows:
        row = []
        for x in range(width):
            values = [line[x * step + k * depth // 8] for k in range(channels)]
            rgb, alpha = values[:3], (values[3] if channels == 4 else 255)
            row.append(tuple((v * alpha + bg * (255 - alpha)) // 255
                             for v, bg in zip(rgb, BACKGROUND)))
        pixels.append(row)
    return width, height, pixels


def write_bmp(path, width, height, pixels):
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        body += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + body)


if __name__ == "__main__":
    write_bmp(sys.argv[2], *read_png(sys.argv[1]))
