#!/usr/bin/env python3
"""Rebuilds spin.vxq: the judge scene (the records of make_judge.py: camera CAM at
(0, -10, 0) looking along +y, fov 45, a blue background, a lamp at the camera, quad LEFT in
RED (200, 100, 50) at x -3..-1 and quad RIGHT at x 1..3 textured upper half red, lower half
green) plus BALL, a dummy node at the origin turning once about z over a timeline of 100
frames (3.6 degrees a frame; frame 100 would be frame 0 again), whose ten children
BALL_0..BALL_9 are the latitude bands of one sphere of radius 0.9: 300,000 smooth faces (an
object holds at most 65535 vertices and faces) in the material CHECK, a checkerboard of
12 x 6 squares, white (255, 255, 255) and grey (64, 64, 64), set half a square off the
longitude and latitude lines so the point the camera looks at lies inside a square. A
quarter turn moves the board by three squares: at frame 25 the centre of the view shows
the other colour.

usage: make_spin.py [--frame N] OUT.vxq   (--frame: the scene standing at frame N)"""
import math
import os
import struct
import sys
import zipfile

sys.dont_write_bytecode = True  # no cache beside the committed files
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'render', 'data'))

from make_judge import colour, half_red_half_green_bmp, node, placed_at, record, text
from make_judge import scene_records as judge_scene_records

FRAMES = 100
RADIUS = 0.9
LONGITUDES = 500  # segments around z
LATITUDES = 301  # bands from pole to pole; 2 * 500 * (301 - 1) = 300,000 faces
BANDS_PER_PIECE = 31
CHECK_COLUMNS, CHECK_ROWS = 12, 6
WHITE, GREY = (255, 255, 255), (64, 64, 64)


def sphere_point(band, segment):
    theta = math.pi * band / LATITUDES  # from the north pole (+z)
    phi = 2 * math.pi * segment / LONGITUDES
    return (RADIUS * math.sin(theta) * math.cos(phi), RADIUS * math.sin(theta) * math.sin(phi),
            RADIUS * math.cos(theta))


def sphere_piece(first_band, last_band, material):
    """Latitude bands first_band..last_band - 1 as one mesh. Each vertex row repeats its first
    vertex at the seam with u = 1; u follows the longitude, v runs 0 at the north pole to 1 at
    the south pole. Faces a, b, c face outward: (a - c) x (b - c) points away from the centre,
    as the judge's quads face the camera. A pole band has one face per segment."""
    rows = range(first_band, last_band + 1)
    verts = [sphere_point(band, seg) for band in rows for seg in range(LONGITUDES + 1)]
    uv = [(seg / LONGITUDES, band / LATITUDES) for band in rows for seg in range(LONGITUDES + 1)]
    stride = LONGITUDES + 1
    faces = []
    for row, band in enumerate(range(first_band, last_band)):
        for seg in range(LONGITUDES):
            up_left = row * stride + seg  # upper row, smaller longitude
            up_right, low_left, low_right = up_left + 1, up_left + stride, up_left + stride + 1
            if band != 0:
                faces.append((up_left, low_left, up_right))
            if band != LATITUDES - 1:
                faces.append((up_right, low_left, low_right))
    assert len(verts) < 65536 and len(faces) < 65536
    face_bytes = struct.pack('<i', len(faces)) + b''.join(struct.pack('<BBHHH', material, 7, *f) for f in faces)
    vert_bytes = struct.pack('<i', len(verts)) + b''.join(struct.pack('<3f', *v) for v in verts)
    uv_bytes = struct.pack('<i', len(uv)) + b''.join(struct.pack('<2f', *t) for t in uv)
    return [('FACE', face_bytes), ('SMOOTH', b'\x01'), ('VERT', vert_bytes), ('UV', uv_bytes)], len(faces)


def turn_keys():
    """Rotation keys: 0 degrees at frame 0 to 360 at frame 100, so frame k turns 3.6 k."""
    return struct.pack('<h', 2) + struct.pack('<h3f', 0, 0, 0, 0) + struct.pack('<h3f', FRAMES, 0, 0, 360)


def split_records(data):
    """(tag, payload) of each record of a record stream."""
    out, i = [], 0
    while i < len(data):
        n = data[i]
        (size,) = struct.unpack_from('<i', data, i + 1 + n)
        out.append((data[i + 1:i + 1 + n].decode(), data[i + 5 + n:i + 5 + n + size]))
        i += 5 + n + size
    return out


def more_names(payload, *items):
    """A name list payload with items added at its end."""
    (count,) = struct.unpack_from('<h', payload)
    return struct.pack('<h', count + len(items)) + payload[2:] + b''.join(text(i) for i in items)


def scene_records(frame):
    """The judge's records, with the checkerboard material, the timeline, RIGHT followed by
    BALL, and BALL and its pieces added at the end."""
    pieces, faces = [], 0
    for first in range(0, LATITUDES, BANDS_PER_PIECE):
        mesh, count = sphere_piece(first, min(first + BANDS_PER_PIECE, LATITUDES), 2)
        pieces.append(('BALL_%d' % len(pieces), mesh))
        faces += count
    assert faces == 300000
    piece_names = [name for name, _ in pieces]
    changed = {
        'INFO.MATERIAL': lambda p: more_names(p, 'CHECK'),
        'INFO.OBJECT': lambda p: struct.pack('<h', struct.unpack('<h', p)[0] + len(pieces)),
        'INFO.NODE': lambda p: more_names(p, 'BALL', *piece_names),
        'INFO.TRACK': lambda p: struct.pack('<h', FRAMES),
    }
    out, node_name, last_tag = b'', '', ''
    for tag, payload in split_records(judge_scene_records()):
        if last_tag.startswith('MATERIAL.') and not tag.startswith('MATERIAL.'):
            out += record('MATERIAL.CHECK.MAPNAME', text('check.bmp'))
            out += record('MATERIAL.CHECK.SPECULAR', colour(0, 0, 0))
        if tag.startswith('NODE.'):
            node_name = tag[5:]
        if tag == 'PARENT' and node_name == 'RIGHT':
            payload = payload[:1 + payload[0]] + text('BALL') + text('')
        out += record(tag, changed.get(tag, lambda p: p)(payload))
        if tag == 'CURRENT.CAMERA' and frame:
            out += record('CURRENT.FRAME', struct.pack('<h', frame))
        last_tag = tag
    out += node('BALL', 'DUMMY', '<World>', '', piece_names[0], [('LMAT', placed_at(0, 0, 0)), ('TROT', turn_keys())])
    for i, (name, mesh) in enumerate(pieces):
        following = piece_names[i + 1] if i + 1 < len(pieces) else ''
        out += node(name, 'OBJECT', 'BALL', following, '', [('LMAT', placed_at(0, 0, 0))] + mesh)
    return out


def checkerboard_bmp(width=256, height=128):
    # Bottom-up rows; row r holds v = 1 - (r + 0.5) / height.
    pixels = bytearray()
    for r in range(height):
        v = 1 - (r + 0.5) / height
        for x in range(width):
            u = (x + 0.5) / width
            square = math.floor(u * CHECK_COLUMNS + 0.5) + math.floor(v * CHECK_ROWS + 0.5)
            red, green, blue = WHITE if square % 2 == 0 else GREY
            pixels += bytes((blue, green, red))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def main():
    args = sys.argv[1:]
    frame = 0
    if len(args) == 3 and args[0] == '--frame':
        frame = int(args[1])
        args = args[2:]
    if len(args) != 1 or not 0 <= frame < FRAMES:
        sys.exit(__doc__)
    # Fixed member times, so rebuilding gives the same members.
    with zipfile.ZipFile(args[0], 'w', zipfile.ZIP_DEFLATED) as archive:
        for member, data in (('main.xql', scene_records(frame)), ('tex.bmp', half_red_half_green_bmp()),
                             ('check.bmp', checkerboard_bmp())):
            archive.writestr(zipfile.ZipInfo(member, (2026, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)


if __name__ == '__main__':
    main()
