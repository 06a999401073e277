#!/usr/bin/env python3
"""Writes the Windows icon form/mainicon.ico from form/mainicon.png.

    python3 tools/make_icon.py [form/mainicon.png [form/mainicon.ico]]

The .ico holds the 256-pixel image as the PNG itself, and 16, 24, 32, 48 and
64 pixels as 32-bit bitmaps (BGRA with an AND mask), the form every Windows
version reads. The smaller images are area averages of the 256-pixel one,
weighted by alpha so that transparent pixels lend no colour to the edges.
Only the standard library is used, and the output depends on nothing but the
input, so a rerun on the same PNG gives the same bytes.
"""
import struct
import sys
import zlib

SMALL_SIZES = (16, 24, 32, 48, 64)


def read_png(data):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG into rows of RGBA tuples."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise SystemExit("only 8-bit RGB or RGBA, non-interlaced PNG files are read")
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + predictor) & 0xFF
        previous = line
        if channels == 4:
            rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        else:
            rows.append([tuple(line[x * 3:x * 3 + 3]) + (255,) for x in range(width)])
    return width, height, rows


def scale(rows, width, height, size):
    """Area average of the image into size x size, with premultiplied alpha."""
    out = []
    for oy in range(size):
        y0, y1 = oy * height / size, (oy + 1) * height / size
        line = []
        for ox in range(size):
            x0, x1 = ox * width / size, (ox + 1) * width / size
            acc = [0.0, 0.0, 0.0, 0.0]
            for y in range(int(y0), min(height, int(y1 + 0.999999))):
                wy = min(y + 1, y1) - max(y, y0)
                if wy <= 0:
                    continue
                for x in range(int(x0), min(width, int(x1 + 0.999999))):
                    wx = min(x + 1, x1) - max(x, x0)
                    if wx <= 0:
                        continue
                    r, g, b, a = rows[y][x]
                    w = wx * wy * a
                    acc[0] += r * w
                    acc[1] += g * w
                    acc[2] += b * w
                    acc[3] += wx * wy * a
            area = (x1 - x0) * (y1 - y0)
            alpha = acc[3] / area
            if acc[3] > 0:
                pixel = tuple(min(255, int(c / acc[3] + 0.5)) for c in acc[:3])
            else:
                pixel = (0, 0, 0)
            line.append(pixel + (min(255, int(alpha + 0.5)),))
        out.append(line)
    return out


def bitmap_entry(rows, size):
    """A 32-bit icon bitmap: header, bottom-up BGRA rows, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "form/mainicon.png"
    target = sys.argv[2] if len(sys.argv) > 2 else "form/mainicon.ico"
    with open(source, "rb") as f:
        png = f.read()
    width, height, rows = read_png(png)
    if width != 256 or height != 256:
        raise SystemExit("the icon must be 256 x 256 pixels")
    images = [(size, bitmap_entry(scale(rows, width, height, size), size)) for size in SMALL_SIZES]
    images.append((256, png))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    body = b""
    for size, image in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                                 len(image), offset + len(body))
        body += image
    with open(target, "wb") as f:
        f.write(directory + body)


if __name__ == "__main__":
    main()
