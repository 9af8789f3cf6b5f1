#!/usr/bin/env python3
"""Writes tiny files that claim huge pictures, for the input budget test and the fuzz
corpora: small files made by cjpeg (libjpeg-turbo-progs) and ImageMagick with the sizes in
their headers raised. Run from this folder."""
import struct
import subprocess

width, height = 16, 16
pixels = bytes((x * 16 + y * 8) & 0xFF for y in range(height) for x in range(width) for _ in range(3))
ppm = b"P6\n%d %d\n255\n" % (width, height) + pixels


def jpeg(options, frame_marker, side):
    data = bytearray(subprocess.run(["cjpeg", "-quality", "90"] + options, input=ppm,
                                    capture_output=True, check=True).stdout)
    sof = data.index(frame_marker)
    data[sof + 5:sof + 9] = struct.pack(">HH", side, side)
    return bytes(data)


def write(name, data):
    open(name, "wb").write(data)


# 16000 x 16000: libjpeg would hold the coefficients of the whole picture for the
# progressive one, and the baseline one decodes every row of the picture.
write("progressive_16000.jpg", jpeg(["-progressive"], b"\xff\xc2", 16000))
write("baseline_16000.jpg", jpeg([], b"\xff\xc0", 16000))

# An interlaced GIF whose screen and image claim 18000 x 18000 pixels.
gif = bytearray(subprocess.run(["convert", "-size", "400x400", "xc:black", "-interlace", "GIF", "gif:-"],
                               capture_output=True, check=True).stdout)
gif[6:10] = struct.pack("<HH", 18000, 18000)
image = gif.index(b",", 13)
gif[image + 5:image + 9] = struct.pack("<HH", 18000, 18000)
write("interlaced_18000.gif", bytes(gif))
