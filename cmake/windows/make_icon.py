#!/usr/bin/env python3
"""Draws the application icon (.ico) from the shared 16-pixel art.

    make_icon.py ICON_ART_HEADER OUTPUT.ico

Reads the art rows, the palette and the letter-to-colour cases from
window/include/window/icon_art.h, so the .exe's icon and the one the windows
draw at run time are the same picture. Writes 16, 32 and 48 pixel images as
32-bit bitmaps with alpha and the 256 pixel one as PNG, as Windows expects.
"""
import re
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)


def read_art(header_text):
    palette = {
        name: tuple(int(part) for part in rgb.split(","))
        for name, rgb in re.findall(
            r"RgbColour\s+(\w+)\s*=\s*\{([\d\s,]+)\}", header_text)
    }
    letters = {
        letter: palette[name]
        for letter, name in re.findall(r"case\s+'(.)':\s*return\s+(\w+);", header_text)
    }
    block = re.search(r"kSmallIconArt\s*=\s*\{(.*?)\};", header_text, re.S)
    if not block or not letters:
        sys.exit("make_icon.py: no icon art found")
    rows = re.findall(r'"([^"]*)"', block.group(1))
    if not rows or any(len(row) != len(rows) for row in rows):
        sys.exit("make_icon.py: the icon art is not square")
    return rows, letters


def pixels(rows, letters, size):
    """Rows of (r, g, b, a) from the top, scaled by whole pixels."""
    art = len(rows)
    out = []
    for y in range(size):
        row = rows[y * art // size]
        line = []
        for x in range(size):
            colour = letters.get(row[x * art // size])
            line.append((*colour, 255) if colour else (0, 0, 0, 0))
        out.append(line)
    return out


def bitmap(image):
    size = len(image)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(
        bytes((b, g, r, a)) for line in reversed(image) for r, g, b, a in line)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # the alpha channel says what shows
    return header + colour + mask


def png(image):
    size = len(image)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in line) for line in image)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as header:
        rows, letters = read_art(header.read())
    images = []
    for size in SIZES:
        image = pixels(rows, letters, size)
        images.append((size, png(image) if size >= 256 else bitmap(image)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = size % 256  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[2], "wb") as out:
        out.write(directory + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
