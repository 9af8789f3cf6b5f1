"""Python's zipfile as an outside judge and maker of zip archives for the tests.

describe ARCHIVE      prints "testzip: <first bad member or None>", then one line per
                      member: name, method, size, CRC-32 (hex) and flags.
make ARCHIVE FOLDER MODE
                      packs every file of FOLDER (names relative to it, folders
                      included) with MODE "stored", "deflated" or "stream" (deflated,
                      written to an unseekable pipe so sizes follow in data descriptors).
"""
import os
import sys
import zipfile


def describe(archive):
    with zipfile.ZipFile(archive) as z:
        print("testzip:", z.testzip())
        for info in z.infolist():
            print(info.filename, info.compress_type, info.file_size,
                  "%08x" % info.CRC, info.flag_bits)


def members(folder):
    for base, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(base, name)
            yield path, os.path.relpath(path, folder)


def make(archive, folder, mode):
    method = zipfile.ZIP_STORED if mode == "stored" else zipfile.ZIP_DEFLATED
    if mode == "stream":
        out = sys.stdout.buffer  # a pipe: zipfile cannot seek back
    else:
        out = open(archive, "wb")
    with zipfile.ZipFile(out, "w", compression=method) as z:
        for path, name in members(folder):
            with open(path, "rb") as f:
                data = f.read()
            info = zipfile.ZipInfo(name.replace(os.sep, "/"))
            info.compress_type = method
            with z.open(info, "w") as member:
                member.write(data)


if __name__ == "__main__":
    if sys.argv[1] == "describe":
        describe(sys.argv[2])
    else:
        make(sys.argv[2], sys.argv[3], sys.argv[4])
