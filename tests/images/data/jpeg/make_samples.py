#!/usr/bin/env python3
"""Writes the JPEG samples whose markers tools do not write: derived from a small
baseline file made by cjpeg (libjpeg-turbo-progs). Run from this folder."""
import struct
import subprocess

width, height = 16, 8
pixels = bytes((x * 16 + y * 8) & 0xFF for y in range(height) for x in range(width) for _ in range(3))
base = subprocess.run(["cjpeg", "-quality", "90"],
                      input=b"P6\n%d %d\n255\n" % (width, height) + pixels,
                      capture_output=True, check=True).stdout
assert base[:4] == b"\xff\xd8\xff\xe0"


def app1(payload):
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def write(name, data):
    open(name, "wb").write(data)


# Two APP1 segments: the second one ("Exif" block B) is the one kept.
write("two_app1.jpg", base[:2] + app1(b"Exif\0\0AAAA") + app1(b"Exif\0\0BBBBBB") + base[2:])
# An APP1 segment whose length field says 1 (less than its own two bytes).
write("app1_length_1.jpg", base[:2] + b"\xff\xe1\x00\x01" + base[2:])
# JFIF density in dots per centimetre: unit 2, 100 x 100.
jfif = bytearray(base)
jfif[13] = 2
jfif[14:18] = struct.pack(">HH", 100, 100)
write("density_cm_100.jpg", bytes(jfif))
# The file cut in the middle of the entropy-coded data.
scan = base.index(b"\xff\xda")
write("truncated.jpg", base[: (scan + len(base)) // 2])
