#!/usr/bin/env python3
"""Rebuilds the richer scene archives drawn end to end, seen like judge.vxq by camera CAM
from (0, -10, 0) along +y (fov 45) on a blue background with black ambient light:

lights.vxq  a wall x -3..3, z -2..2 in y = 0, a grid of 1 x 1 cells in the plain material
            WALL (diffuse (250, 200, 150), specular black), lit only by two white lamps with
            ranges: NEAR at (-2, -1, 0), range 0..3, and SIDE at (2, -1, 1), range 1..2.
            Outside both ranges the wall is black, and so is the wall FAR in y = 5000 (x
            -3000..0, z -2000..2000, the same material) that fills the left half of the view
            behind it: with fog on (the key F: linear from 100 to 10000, colour (200, 200,
            200)) it keeps half its colour and takes half the fog colour.
anim.vxq    the quad x -2..2, z -2..2 in the material FILM, whose picture anim.bmp holds two
            32 x 32 frames stacked (the upper red, the lower green), in a timeline of two
            frames standing at frame 1: a still scene shows the first picture, a playing
            scene the picture of its frame, the second.
morph.vxq   the judge's quad LEFT (x -3..-1, z -1..1, material RED (200, 100, 50), a lamp at
            the camera) as the mesh M, and the hidden mesh GOAL of the same shape at x 1..3:
            M morphed toward GOAL shows where the judge's RIGHT quad is, lit like LEFT.
spot.vxq    the wall of lights.vxq in cells of 0.25 x 0.25, lit only by the white lamp SPOT
            at (0, -3, 0) aimed at SPOT_TARGET, the wall's centre. Scene records carry no
            cone, so this archive is the spot scene without one: scene_to_3d -cone 30 60
            spot.vxq spot.3d gives SPOT its hotspot of 30 and falloff of 60 degrees and
            saves the scene as the binary 3D file spot.3d, which is drawn.

usage: make_scenes.py OUTDIR"""
import os
import struct
import sys
import zipfile

sys.dont_write_bytecode = True  # no cache beside the committed files

from make_judge import colour, names, node, placed_at, quad, record, text


def grid(x0, x1, z0, z1, material, y=0, cell=1):
    """Cells of cell x cell in the plane y, faces counter-clockwise as seen from -y."""
    nx, nz = int((x1 - x0) / cell), int((z1 - z0) / cell)
    verts = [(x0 + i * cell, y, z0 + k * cell) for k in range(nz + 1) for i in range(nx + 1)]
    uv = [((v[0] - x0) / (x1 - x0), (z1 - v[2]) / (z1 - z0)) for v in verts]
    faces = []
    for k in range(nz):
        for i in range(nx):
            p00 = k * (nx + 1) + i
            p10, p01, p11 = p00 + 1, p00 + nx + 1, p00 + nx + 2
            faces += [(p00, p10, p01), (p10, p11, p01)]
    face_bytes = struct.pack('<i', len(faces)) + b''.join(struct.pack('<BBHHH', material, 7, *f) for f in faces)
    vert_bytes = struct.pack('<i', len(verts)) + b''.join(struct.pack('<3f', *v) for v in verts)
    uv_bytes = struct.pack('<i', len(uv)) + b''.join(struct.pack('<2f', *t) for t in uv)
    return [('FACE', face_bytes), ('VERT', vert_bytes), ('UV', uv_bytes)]


def scene(materials, lights, objects, material_records, frames=1, frame=0):
    """lights: (name, (x, y, z), range start, range end[, (x, y, z) aimed at by the target
    node name + '_TARGET']); objects: (name, node records)."""
    world = '<World>'
    order = ['CAM', 'CAM_TARGET']
    for l in lights:
        order += [l[0]] + ([l[0] + '_TARGET'] if len(l) > 4 else [])
    order += [o[0] for o in objects]
    out = record('INFO.MATERIAL', names(*materials))
    out += record('INFO.LIGHT', names(*[l[0] for l in lights]))
    out += record('INFO.OBJECT', struct.pack('<h', len(objects)))
    out += record('INFO.NODE', names(world, *order))
    out += record('INFO.CAMERA', names('CAM'))
    out += record('INFO.TRACK', struct.pack('<h', frames))
    out += record('CURRENT.CAMERA', text('CAM'))
    if frame:
        out += record('CURRENT.FRAME', struct.pack('<h', frame))
    out += record('ENVIRONMENT.AMBIENT', colour(0, 0, 0))
    out += record('ENVIRONMENT.DIFFUSE', colour(0, 0, 255))
    out += material_records

    def sibling(name):
        i = order.index(name)
        return order[i + 1] if i + 1 < len(order) else ''

    out += node(world, 'DUMMY', '', '', 'CAM', [('LMAT', placed_at(0, 0, 0))])
    out += node('CAM', 'CAMERA', world, sibling('CAM'), '',
                [('TARGET', text('CAM_TARGET')), ('FOV', struct.pack('<f', 45)), ('LMAT', placed_at(0, -10, 0))])
    out += node('CAM_TARGET', 'TARGET', world, sibling('CAM_TARGET'), '', [('LMAT', placed_at(0, 0, 0))])
    for name, at, start, end, *aim in lights:
        ranged = [('RANGE', struct.pack('<2f', start, end))] if start < end else []
        aimed = [('TARGET', text(name + '_TARGET'))] if aim else []
        out += node(name, 'LIGHT', world, sibling(name), '', [('LMAT', placed_at(*at))] + aimed + ranged)
        if aim:
            target = name + '_TARGET'
            out += node(target, 'TARGET', world, sibling(target), '', [('LMAT', placed_at(*aim[0]))])
    for name, mesh in objects:
        out += node(name, 'OBJECT', world, sibling(name), '', [('LMAT', placed_at(0, 0, 0))] + mesh)
    return out


def wall_material():
    wall = record('MATERIAL.WALL.DIFFUSE', colour(250, 200, 150))
    wall += record('MATERIAL.WALL.AMBIENT', colour(0, 0, 0))
    wall += record('MATERIAL.WALL.SPECULAR', colour(0, 0, 0))
    return wall


def lights_scene():
    return {'main.xql': scene(['WALL'], [('NEAR', (-2, -1, 0), 0, 3), ('SIDE', (2, -1, 1), 1, 2)],
                              [('WALL', grid(-3, 3, -2, 2, 0)), ('FAR', grid(-3000, 0, -2000, 2000, 0, 5000, 1000))],
                              wall_material())}


def spot_scene():
    return {'main.xql': scene(['WALL'], [('SPOT', (0, -3, 0), 0, 0, (0, 0, 0))],
                              [('WALL', grid(-3, 3, -2, 2, 0, cell=0.25))], wall_material())}


def stacked_frames_bmp(size=32):
    # Bottom-up rows: the lower frame (green) comes first.
    pixels = b''
    for row in range(2 * size):
        bgr = b'\x00\xff\x00' if row < size else b'\x00\x00\xff'
        pixels += bgr * size
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def anim_scene():
    film = record('MATERIAL.FILM.MAPNAME', text('anim.bmp'))
    film += record('MATERIAL.FILM.FRAMES', struct.pack('<i', 2))
    film += record('MATERIAL.FILM.SPECULAR', colour(0, 0, 0))
    return {'main.xql': scene(['FILM'], [('LAMP', (0, -10, 0), 0, 0)], [('SCREEN', grid(-2, 2, -2, 2, 0))], film,
                          frames=2, frame=1),
            'anim.bmp': stacked_frames_bmp()}


def morph_scene():
    red = record('MATERIAL.RED.DIFFUSE', colour(200, 100, 50))
    red += record('MATERIAL.RED.AMBIENT', colour(0, 0, 0))
    red += record('MATERIAL.RED.SPECULAR', colour(0, 0, 0))
    return {'main.xql': scene(['RED'], [('LAMP', (0, -10, 0), 0, 0)],
                              [('M', quad(-3, -1, 0)), ('GOAL', quad(1, 3, 0) + [('HIDE', b'\x01')])], red)}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, members in (('lights.vxq', lights_scene()), ('anim.vxq', anim_scene()), ('morph.vxq', morph_scene()),
                          ('spot.vxq', spot_scene())):
        with zipfile.ZipFile(os.path.join(sys.argv[1], name), 'w', zipfile.ZIP_DEFLATED) as archive:
            for member, data in members.items():
                archive.writestr(member, data)


if __name__ == '__main__':
    main()
