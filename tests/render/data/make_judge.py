#!/usr/bin/env python3
"""Rebuilds judge.vxq: a scene archive ("main.xql" records and tex.bmp) seen by camera CAM
from (0, -10, 0): a blue background, a lamp at the camera, quad LEFT with the plain
material RED and quad RIGHT with the texture TEX (upper half red, lower half green).

usage: make_judge.py OUT.vxq"""
import struct
import sys
import zipfile


def text(s):
    b = s.encode()
    return struct.pack('<B', len(b)) + b


def names(*items):
    return struct.pack('<h', len(items)) + b''.join(text(i) for i in items)


def colour(r, g, b):
    return struct.pack('<i', r << 16 | g << 8 | b)


def placed_at(x, y, z):
    # 3 x 4 rows, translation in column 3
    return struct.pack('<12f', 1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z)


def record(tag, data=b''):
    t = tag.encode()
    return struct.pack('<B', len(t)) + t + struct.pack('<i', len(data)) + data


def node(name, kind, parent, next_sibling, first_child, body):
    out = record('NODE.' + name) + record('TYPE', text(kind))
    out += record('PARENT', text(parent) + text(next_sibling) + text(first_child))
    return out + b''.join(record(tag, data) for tag, data in body) + record('..')


def quad(x0, x1, material):
    # Corners 0..3: (x0, -1), (x1, -1), (x1, 1), (x0, 1) in x, z on y = 0. Faces a, b, c
    # have the normal (a - c) x (b - c) along -y, toward the camera.
    verts = [(x0, 0, -1), (x1, 0, -1), (x1, 0, 1), (x0, 0, 1)]
    faces = [(0, 1, 3), (1, 2, 3)]
    uv = [(0, 1), (1, 1), (1, 0), (0, 0)]  # u with x, v 0 at z = 1
    face_bytes = struct.pack('<i', len(faces)) + b''.join(
        struct.pack('<BBHHH', material, 7, *f) for f in faces)
    vert_bytes = struct.pack('<i', len(verts)) + b''.join(struct.pack('<3f', *v) for v in verts)
    uv_bytes = struct.pack('<i', len(uv)) + b''.join(struct.pack('<2f', *t) for t in uv)
    return [('FACE', face_bytes), ('VERT', vert_bytes), ('UV', uv_bytes)]


def scene_records():
    world = '<World>'
    out = record('INFO.MATERIAL', names('RED', 'TEX'))
    out += record('INFO.LIGHT', names('LAMP'))
    out += record('INFO.OBJECT', struct.pack('<h', 2))
    out += record('INFO.NODE', names(world, 'CAM', 'CAM_TARGET', 'LAMP', 'LEFT', 'RIGHT'))
    out += record('INFO.CAMERA', names('CAM'))
    out += record('INFO.TRACK', struct.pack('<h', 1))
    out += record('CURRENT.CAMERA', text('CAM'))
    out += record('ENVIRONMENT.AMBIENT', colour(0, 0, 0))
    out += record('ENVIRONMENT.DIFFUSE', colour(0, 0, 255))
    out += record('MATERIAL.RED.DIFFUSE', colour(200, 100, 50))
    out += record('MATERIAL.RED.AMBIENT', colour(0, 0, 0))
    out += record('MATERIAL.RED.SPECULAR', colour(0, 0, 0))
    out += record('MATERIAL.TEX.MAPNAME', text('tex.bmp'))
    out += record('MATERIAL.TEX.SPECULAR', colour(0, 0, 0))
    out += node(world, 'DUMMY', '', '', 'CAM', [('LMAT', placed_at(0, 0, 0))])
    out += node('CAM', 'CAMERA', world, 'CAM_TARGET', '',
                [('TARGET', text('CAM_TARGET')), ('FOV', struct.pack('<f', 45)), ('LMAT', placed_at(0, -10, 0))])
    out += node('CAM_TARGET', 'TARGET', world, 'LAMP', '', [('LMAT', placed_at(0, 0, 0))])
    out += node('LAMP', 'LIGHT', world, 'LEFT', '', [('LMAT', placed_at(0, -10, 0))])
    out += node('LEFT', 'OBJECT', world, 'RIGHT', '', [('LMAT', placed_at(0, 0, 0))] + quad(-3, -1, 0))
    out += node('RIGHT', 'OBJECT', world, '', '', [('LMAT', placed_at(0, 0, 0))] + quad(1, 3, 1))
    return out


def half_red_half_green_bmp(size=64):
    row_bytes = size * 3
    pixels = b''
    for row in range(size):  # bottom-up rows: the lower half (first rows) green
        bgr = b'\x00\xff\x00' if row < size // 2 else b'\x00\x00\xff'
        pixels += bgr * size
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    assert row_bytes % 4 == 0
    return header + info + pixels


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as archive:
        archive.writestr('main.xql', scene_records())
        archive.writestr('tex.bmp', half_red_half_green_bmp())


if __name__ == '__main__':
    main()
