#!/usr/bin/env python3
"""Walks the record stream of a binary 3D file (a zip archive with member ".3d", or the
stream itself) and prints one line per record: the banner, the slots record, each
descriptor (index count bytes type flags layout) with the length of its data record, and
the end. Exits 1 when a record runs past the end or the end record is missing."""
import struct
import sys
import zipfile


def stream_of(path):
    if zipfile.is_zipfile(path):
        return zipfile.ZipFile(path).read(".3d")
    return open(path, "rb").read()


def walk(data):
    at = 0
    lines = []
    while at + 6 <= len(data):
        code, length = struct.unpack_from("<HI", data, at)
        at += 6
        if at + length > len(data):
            raise ValueError("record %d at %d runs past the end" % (code, at - 6))
        body = data[at:at + length]
        at += length
        if code == 1:
            lines.append("banner %s" % body.rstrip(b"\0").decode("latin-1"))
        elif code == 2:
            lines.append("slots %d" % struct.unpack("<H", body[:2]))
        elif code == 100 and length == 19:
            lines.append("entry %d %d %d 0x%x %d %d" % struct.unpack("<HIIHHBxxxx", body))
        elif code == 1000:
            lines.append("data %d" % length)
        elif code == 0xFFFF:
            lines.append("end")
            return lines
        else:
            lines.append("record %d %d" % (code, length))
    raise ValueError("no end record")


if __name__ == "__main__":
    try:
        print("\n".join(walk(stream_of(sys.argv[1]))))
    except (ValueError, KeyError, struct.error) as e:
        print(e)
        sys.exit(1)
