#!/usr/bin/env python3
"""Writes the hand-made TIFF samples that tiffcp cannot make (libtiff has no encoder for
NeXT or ThunderScan) and a 4-bit palette file. Run from this folder."""
import struct


def tiff(name, width, height, bits, photometric, compression, strip, colormap=None):
    entries = [
        (256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, bits),
        (259, 3, 1, compression), (262, 3, 1, photometric), (273, 4, 1, 0),
        (277, 3, 1, 1), (278, 3, 1, height), (279, 4, 1, len(strip)),
    ]
    if colormap:
        entries.append((320, 3, len(colormap), 0))
    ifd_size = 2 + 12 * len(entries) + 4
    data_at = 8 + ifd_size
    map_at = data_at + len(strip)
    out = b"II" + struct.pack("<HI", 42, 8) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_at
        if tag == 320:
            value = map_at
        packed = struct.pack("<H", value) + b"\0\0" if kind == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    out += struct.pack("<I", 0) + strip
    if colormap:
        out += struct.pack("<%dH" % len(colormap), *colormap)
    open(name, "wb").write(out)


# NeXT 2-bit grey, 8 x 2: every row a literal row (code 0x00) of two bytes,
# grey levels 0 1 2 3 3 2 1 0 and 3 3 3 3 0 0 0 0.
tiff("next_2bit.tif", 8, 2, 2, 1, 32766, bytes([0x00, 0x1B, 0xE4, 0x00, 0xFF, 0x00]))
# ThunderScan 4-bit grey, 4 x 2: raw pixel codes (0xC0 | value): 0 5 10 15 / 15 10 5 0.
tiff("thunderscan_4bit.tif", 4, 2, 4, 1, 32809,
     bytes([0xC0, 0xC5, 0xCA, 0xCF, 0xCF, 0xCA, 0xC5, 0xC0]))
# 4-bit palette, 4 x 1, indices 0 1 2 15; entry i = (i * 4096, 65535 - i * 4096, 257 * i).
reds = [i * 4096 for i in range(16)]
greens = [65535 - i * 4096 for i in range(16)]
blues = [257 * i for i in range(16)]
tiff("palette_4bit.tif", 4, 1, 4, 3, 1, bytes([0x01, 0x2F]), reds + greens + blues)
