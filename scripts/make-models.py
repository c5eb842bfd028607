#!/usr/bin/env python3
"""Builds the game's low-poly models into data/models/ as glTF 2.0 text files with embedded buffers,
from the standard library only, so they can be remade on any machine:

    scripts/make-models.py [out-folder]

Each model is a few convex pieces (boxes, tapered prisms, jittered balls, wedges) with flat shading
and vertex colours. A model made for a body part fills the same unit box as the primitive it stands
in for (a cube or sphere is 1 across, a cylinder 1 across and 2 tall), so a template swaps its
primitive for the model without moving or scaling anything. Colours near white are tinted by the
renderer's own colour (skins and paint keep working); darker details stay dark.

glTF is right-handed with +Y up and the front facing +Z; triangles wind counter-clockwise seen from
outside."""
import base64
import json
import math
import os
import random
import struct
import sys


class Mesh:
    def __init__(self):
        self.positions, self.normals, self.colours = [], [], []

    def triangle(self, a, b, c, colour, inside):
        n = cross(sub(b, a), sub(c, a))
        centre = [(a[i] + b[i] + c[i]) / 3 for i in range(3)]
        if dot(n, sub(centre, inside)) < 0:
            b, c = c, b
            n = [-x for x in n]
        length = math.sqrt(dot(n, n))
        if length < 1e-12:
            return
        n = [x / length for x in n]
        for p in (a, b, c):
            self.positions.append(list(p))
            self.normals.append(n)
            self.colours.append(list(colour))

    def quad(self, a, b, c, d, colour, inside):
        self.triangle(a, b, c, colour, inside)
        self.triangle(a, c, d, colour, inside)

    def box(self, lo, hi, colour):
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        inside = [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2]
        c = [[x, y, z] for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
        for face in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)):
            self.quad(*[c[i] for i in face], colour, inside)

    def prism(self, centre, bottom, top, height, sides, colour, squash=(1.0, 1.0), turn=0.0, axis="y", cap=True):
        """A tapered prism around an axis: radius `bottom` at its low end, `top` at its high end."""
        cx, cy, cz = centre
        ring = []
        for k in range(sides):
            a = turn + 2 * math.pi * k / sides
            ring.append((math.cos(a) * squash[0], math.sin(a) * squash[1]))

        def place(u, v, h):
            if axis == "y":
                return [cx + u, cy + h, cz + v]
            if axis == "x":
                return [cx + h, cy + u, cz + v]
            return [cx + u, cy + v, cz + h]

        lo = [place(u * bottom, v * bottom, -height / 2) for u, v in ring]
        hi = [place(u * top, v * top, height / 2) for u, v in ring]
        inside = list(centre)
        for k in range(sides):
            j = (k + 1) % sides
            self.quad(lo[k], lo[j], hi[j], hi[k], colour, inside)
        if cap:
            low_centre, high_centre = place(0, 0, -height / 2), place(0, 0, height / 2)
            for k in range(sides):
                j = (k + 1) % sides
                self.triangle(low_centre, lo[j], lo[k], colour, inside)
                self.triangle(high_centre, hi[k], hi[j], colour, inside)

    def ball(self, centre, radius, colour, rings=4, segments=7, jitter=0.0, rng=None, shade=None):
        cx, cy, cz = centre
        rx, ry, rz = radius if isinstance(radius, (list, tuple)) else (radius, radius, radius)
        grid = []
        for r in range(rings + 1):
            phi = math.pi * r / rings
            row = []
            for s in range(segments):
                theta = 2 * math.pi * s / segments + (0.5 if r % 2 else 0.0) * 2 * math.pi / segments
                k = 1.0 + (rng.uniform(-jitter, jitter) if rng and 0 < r < rings else 0.0)
                row.append([cx + rx * k * math.sin(phi) * math.cos(theta), cy + ry * k * math.cos(phi),
                            cz + rz * k * math.sin(phi) * math.sin(theta)])
            grid.append(row)
        for r in range(rings):
            for s in range(segments):
                t = (s + 1) % segments
                tint = shade(r, s) if shade else colour
                a, b, c, d = grid[r][s], grid[r][t], grid[r + 1][t], grid[r + 1][s]
                if r > 0:
                    self.triangle(a, b, c, tint, centre)
                if r < rings - 1:
                    self.triangle(a, c, d, tint, centre)

    def wedge(self, lo, hi, colour):
        """A gable: the box's footprint, rising to a ridge along x at its top."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        zm = (z0 + z1) / 2
        inside = [(x0 + x1) / 2, y0 + (y1 - y0) / 3, zm]
        a, b, c, d = [x0, y0, z0], [x1, y0, z0], [x1, y0, z1], [x0, y0, z1]
        e, f = [x0, y1, zm], [x1, y1, zm]
        self.quad(a, b, c, d, colour, inside)
        self.quad(a, b, f, e, colour, inside)
        self.quad(d, c, f, e, colour, inside)
        self.triangle(a, d, e, colour, inside)
        self.triangle(b, c, f, colour, inside)


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def write(folder, name, mesh):
    count = len(mesh.positions)
    blob = b"".join(struct.pack("<3f", *p) for p in mesh.positions)
    blob += b"".join(struct.pack("<3f", *n) for n in mesh.normals)
    blob += b"".join(struct.pack("<3f", *c) for c in mesh.colours)
    blob += b"".join(struct.pack("<I", i) for i in range(count))
    size = 12 * count
    lo = [min(p[i] for p in mesh.positions) for i in range(3)]
    hi = [max(p[i] for p in mesh.positions) for i in range(3)]
    doc = {
        "asset": {"version": "2.0", "generator": "scripts/make-models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2}, "indices": 3}]}],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": count, "type": "VEC3"},
            {"bufferView": 3, "componentType": 5125, "count": count, "type": "SCALAR"},
        ],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": size, "target": 34962},
            {"buffer": 0, "byteOffset": size, "byteLength": size, "target": 34962},
            {"buffer": 0, "byteOffset": 2 * size, "byteLength": size, "target": 34962},
            {"buffer": 0, "byteOffset": 3 * size, "byteLength": 4 * count, "target": 34963},
        ],
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode("ascii")}],
    }
    with open(os.path.join(folder, name + ".gltf"), "w") as f:
        json.dump(doc, f, separators=(",", ":"))


WHITE = (1.0, 1.0, 1.0)
DARK = (0.08, 0.07, 0.07)


def head_human():
    m = Mesh()
    m.prism((0, -0.02, 0), 0.40, 0.44, 0.9, 8, WHITE, turn=math.pi / 8)
    hair = (0.22, 0.16, 0.11)
    m.prism((0, 0.36, -0.02), 0.47, 0.42, 0.22, 8, hair, turn=math.pi / 8)
    m.box((-0.44, -0.05, -0.46), (0.44, 0.3, -0.2), hair)
    for x in (-0.16, 0.16):
        m.box((x - 0.07, 0.04, 0.38), (x + 0.07, 0.12, 0.46), DARK)
        m.box((x - 0.09, 0.16, 0.39), (x + 0.09, 0.2, 0.45), hair)
    m.box((-0.05, -0.12, 0.38), (0.05, 0.04, 0.5), (0.9, 0.9, 0.9))
    m.box((-0.12, -0.3, 0.38), (0.12, -0.25, 0.45), (0.45, 0.2, 0.2))
    for x in (-0.46, 0.46):
        m.box((x - 0.04, -0.1, -0.08), (x + 0.04, 0.12, 0.08), (0.92, 0.92, 0.92))
    return m


def head_zombie(rng):
    m = Mesh()
    m.prism((0, 0.04, -0.02), 0.40, 0.45, 0.8, 7, WHITE, turn=rng.uniform(0, 1))
    m.box((-0.3, -0.5, -0.15), (0.3, -0.28, 0.36), (0.85, 0.85, 0.8))  # a hanging jaw
    for x in (-0.16, 0.15):
        m.box((x - 0.1, 0.02, 0.34), (x + 0.1, 0.16, 0.44), DARK)
        m.box((x - 0.03, 0.06, 0.43), (x + 0.03, 0.11, 0.47), (1.6, 0.25, 0.1))
    m.box((-0.2, -0.3, 0.3), (0.2, -0.18, 0.42), (0.25, 0.02, 0.02))  # open mouth
    m.box((0.1, 0.22, 0.3), (0.32, 0.4, 0.43), (0.5, 0.3, 0.28))  # a torn patch of scalp
    m.box((-0.46, -0.05, -0.06), (-0.4, 0.12, 0.08), (0.9, 0.9, 0.9))
    return m


def torso(zombie, rng):
    m = Mesh()
    m.prism((0, 0.02, 0), 0.44, 0.5, 0.96, 8, WHITE, squash=(1.0, 0.9), turn=math.pi / 8)
    m.prism((0, 0.47, 0.0), 0.3, 0.26, 0.06, 8, (0.7, 0.7, 0.7), turn=math.pi / 8)  # collar
    m.prism((0, -0.44, 0), 0.47, 0.46, 0.1, 8, (0.18, 0.14, 0.1), squash=(1.0, 0.9), turn=math.pi / 8)  # belt
    m.box((-0.05, -0.43, 0.42), (0.05, -0.35, 0.48), (0.8, 0.7, 0.3))  # buckle
    if zombie:
        for _ in range(5):
            x, y = rng.uniform(-0.3, 0.3), rng.uniform(-0.3, 0.35)
            m.box((x - 0.08, y - 0.07, 0.41), (x + 0.08, y + 0.07, 0.47), (0.35, 0.05, 0.04))
        for y in (-0.05, 0.07, 0.19):
            m.box((-0.18, y, 0.42), (0.18, y + 0.035, 0.48), (1.3, 1.3, 1.2))  # ribs through the rags
    else:
        for y in (0.25, 0.05, -0.15):
            m.box((-0.025, y, 0.42), (0.025, y + 0.05, 0.47), (0.3, 0.3, 0.3))
        m.box((-0.34, 0.06, 0.4), (-0.12, 0.26, 0.47), (0.85, 0.85, 0.85))  # a pocket
    return m


def arm():
    m = Mesh()
    m.prism((0, 0.12, 0), 0.5, 0.52, 0.76, 6, WHITE, turn=math.pi / 6)
    m.prism((0, -0.3, 0), 0.5, 0.5, 0.06, 6, (0.75, 0.75, 0.75), turn=math.pi / 6)  # cuff
    m.box((-0.4, -0.5, -0.36), (0.4, -0.33, 0.42), (0.88, 0.86, 0.84))  # hand
    return m


def forearm():
    """A first-person forearm, lying along +Z with the hand at the front; skin is white (tinted),
    the sleeve a darker cloth."""
    m = Mesh()
    m.prism((0, 0, -0.2), 0.5, 0.46, 0.6, 6, (0.42, 0.4, 0.38), turn=math.pi / 6, axis="z")
    m.prism((0, 0, 0.14), 0.4, 0.42, 0.12, 6, WHITE, turn=math.pi / 6, axis="z")  # wrist
    m.box((-0.45, -0.32, 0.2), (0.45, 0.3, 0.42), WHITE)  # palm
    for x in (-0.34, -0.11, 0.12, 0.35):
        m.box((x - 0.09, -0.2, 0.42), (x + 0.09, 0.22, 0.5), (0.93, 0.93, 0.93))  # knuckles
    m.box((0.42, -0.3, 0.18), (0.55, 0.0, 0.36), (0.93, 0.93, 0.93))  # thumb
    return m


def leg():
    m = Mesh()
    m.prism((0, 0.14, 0), 0.46, 0.5, 0.72, 6, WHITE, turn=math.pi / 6)
    m.box((-0.48, -0.5, -0.4), (0.48, -0.22, 0.5), (0.22, 0.18, 0.15))  # boot
    m.box((-0.49, -0.5, -0.41), (0.49, -0.44, 0.51), (0.08, 0.07, 0.06))  # sole
    return m


def figure():
    """A whole standing body for a capsule's place (1 across, 2 tall): shirt, belt, trousers, boots,
    arms at the sides; the head is a model of its own."""
    m = Mesh()
    trousers, boots = (0.42, 0.42, 0.46), (0.16, 0.13, 0.1)
    m.box((-0.33, 0.02, -0.19), (0.33, 0.62, 0.19), WHITE)
    m.box((-0.12, 0.62, -0.1), (0.12, 0.72, 0.1), (0.95, 0.85, 0.75))  # neck
    m.box((-0.34, -0.06, -0.2), (0.34, 0.04, 0.2), (0.16, 0.12, 0.09))  # belt
    for side in (-1, 1):
        m.box((side * 0.03 if side > 0 else -0.31, -0.88, -0.17), (0.31 if side > 0 else -0.03, -0.06, 0.17), trousers)
        m.box((side * 0.03 if side > 0 else -0.32, -1.0, -0.19), (0.32 if side > 0 else -0.03, -0.88, 0.24), boots)
        m.box((0.35 if side > 0 else -0.5, -0.02, -0.12), (0.5 if side > 0 else -0.35, 0.6, 0.12), WHITE)  # sleeves
        m.box((0.36 if side > 0 else -0.49, -0.18, -0.1), (0.49 if side > 0 else -0.36, -0.02, 0.1), (0.95, 0.85, 0.75))
    for y in (0.45, 0.3, 0.15):
        m.box((-0.02, y, 0.19), (0.02, y + 0.04, 0.21), (0.3, 0.3, 0.3))  # buttons
    return m


def car_body(paint):
    m = Mesh()
    trim = (0.12, 0.12, 0.13)
    m.box((-0.5, -0.2, -0.46), (0.5, 0.3, 0.46), paint)
    m.box((-0.48, 0.3, 0.2), (0.48, 0.42, 0.46), paint)  # hood
    m.box((-0.48, 0.3, -0.46), (0.48, 0.38, -0.3), paint)  # boot lid
    m.box((-0.52, -0.5, 0.44), (0.52, -0.2, 0.5), trim)  # bumpers
    m.box((-0.52, -0.5, -0.5), (0.52, -0.2, -0.44), trim)
    m.box((-0.5, -0.5, -0.44), (0.5, -0.2, 0.44), (0.2, 0.2, 0.22))  # sills and floor
    for x in (-0.38, 0.38):
        m.box((x - 0.09, 0.05, 0.455), (x + 0.09, 0.2, 0.5), (1.0, 0.95, 0.7))  # headlights
        m.box((x - 0.09, 0.08, -0.5), (x + 0.09, 0.2, -0.455), (0.8, 0.06, 0.04))  # tail lights
    m.box((-0.2, 0.0, 0.46), (0.2, 0.18, 0.5), trim)  # grille
    return m


def car_cabin(paint):
    """Bands of one closed shape each (sill, windows, roof), so an eye inside the cabin sees out through
    it: every face then turns its back to the driver and is not drawn."""
    m = Mesh()
    glass = (0.16, 0.22, 0.3)

    def band(y0, y1, colour):
        # The cabin narrows from 0.72 at its foot to 0.56 at its roof; each band takes its share.
        r0, r1 = 0.72 - 0.16 * (y0 + 0.5), 0.72 - 0.16 * (y1 + 0.5)
        m.prism((0, (y0 + y1) / 2, 0), r0, r1, y1 - y0, 4, colour, squash=(0.7, 0.72), turn=math.pi / 4)
    band(-0.5, -0.3, paint)
    band(-0.3, 0.36, glass)
    band(0.36, 0.5, paint)
    return m


def wheel():
    m = Mesh()
    m.prism((0, 0, 0), 0.5, 0.5, 1.9, 12, (0.09, 0.09, 0.09))
    m.prism((0, 0, 0), 0.28, 0.28, 2.0, 6, (0.62, 0.62, 0.6))
    return m


def tree_trunk():
    m = Mesh()
    m.prism((0, 0, 0), 0.5, 0.32, 2.0, 7, (0.42, 0.27, 0.15))
    m.prism((0.0, -0.85, 0.0), 0.62, 0.5, 0.3, 7, (0.36, 0.23, 0.13))  # roots
    return m


def tree_leaves(rng):
    m = Mesh()
    shades = [(0.16, 0.42, 0.16), (0.2, 0.5, 0.18), (0.13, 0.36, 0.15)]
    for k, (y, r, h) in enumerate(((-0.22, 0.5, 0.5), (0.06, 0.4, 0.45), (0.3, 0.28, 0.4))):
        m.prism((0, y, 0), r, 0.02, h, 8, shades[k], turn=rng.uniform(0, 1))
    return m


def rock(rng):
    m = Mesh()
    m.ball((0, 0, 0), (0.5, 0.42, 0.5), (0.55, 0.54, 0.52), rings=4, segments=7, jitter=0.16, rng=rng,
           shade=lambda r, s: (0.5 + 0.06 * ((r + s) % 3), 0.49 + 0.06 * ((r + s) % 3), 0.47 + 0.05 * ((r + s) % 3)))
    return m


def crate():
    m = Mesh()
    wood, frame = (0.62, 0.46, 0.28), (0.42, 0.29, 0.16)
    m.box((-0.46, -0.46, -0.46), (0.46, 0.46, 0.46), wood)
    for a in (-1, 1):
        for b in (-1, 1):
            m.box((a * 0.5 - 0.06 if a > 0 else -0.5, -0.5, b * 0.5 - 0.06 if b > 0 else -0.5),
                  (0.5 if a > 0 else -0.44, 0.5, 0.5 if b > 0 else -0.44), frame)
    for y in (-0.5, 0.44):
        m.box((-0.5, y, -0.5), (0.5, y + 0.06, -0.44), frame)
        m.box((-0.5, y, 0.44), (0.5, y + 0.06, 0.5), frame)
    return m


def house_roof():
    m = Mesh()
    m.wedge((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), WHITE)
    m.box((0.2, 0.0, -0.2), (0.32, 0.7, -0.08), (0.35, 0.3, 0.3))  # chimney
    return m


def backpack():
    m = Mesh()
    cloth, strap = (0.36, 0.4, 0.24), (0.18, 0.16, 0.12)
    m.box((-0.45, -0.5, -0.32), (0.45, 0.4, 0.32), cloth)
    m.prism((0, 0.4, 0), 0.42, 0.3, 0.2, 6, cloth, squash=(1.0, 0.7), turn=math.pi / 6)
    m.box((-0.35, -0.4, 0.32), (0.35, 0.05, 0.46), (0.3, 0.34, 0.2))  # front pocket
    for x in (-0.25, 0.25):
        m.box((x - 0.06, -0.45, -0.4), (x + 0.06, 0.4, -0.32), strap)
    return m


def can(label):
    m = Mesh()
    m.prism((0, 0, 0), 0.46, 0.46, 0.84, 10, label)
    m.prism((0, 0.46, 0), 0.44, 0.42, 0.08, 10, (0.75, 0.75, 0.78))
    m.prism((0, -0.46, 0), 0.42, 0.44, 0.08, 10, (0.75, 0.75, 0.78))
    return m


def bottle():
    m = Mesh()
    plastic = (0.55, 0.75, 0.9)
    m.prism((0, -0.12, 0), 0.4, 0.4, 0.76, 8, plastic)
    m.prism((0, 0.33, 0), 0.4, 0.16, 0.14, 8, plastic)
    m.prism((0, 0.45, 0), 0.16, 0.16, 0.1, 8, (0.2, 0.35, 0.8))
    m.box((-0.41, -0.25, -0.41), (0.41, 0.0, 0.41), (0.9, 0.9, 0.95))  # label
    return m


def medkit():
    m = Mesh()
    m.box((-0.5, -0.35, -0.3), (0.5, 0.35, 0.3), (0.92, 0.92, 0.9))
    m.box((-0.08, -0.25, 0.3), (0.08, 0.25, 0.34), (0.8, 0.08, 0.06))
    m.box((-0.25, -0.08, 0.3), (0.25, 0.08, 0.34), (0.8, 0.08, 0.06))
    m.box((-0.15, 0.35, -0.06), (0.15, 0.45, 0.06), (0.3, 0.3, 0.3))  # handle
    return m


def ore(rng, vein):
    m = rock(rng)
    for _ in range(6):
        x, y, z = rng.uniform(-0.3, 0.3), rng.uniform(-0.2, 0.3), rng.uniform(-0.3, 0.3)
        length = math.sqrt(x * x + y * y + z * z) or 1.0
        x, y, z = (0.42 * x / length, 0.36 * y / length, 0.42 * z / length)
        m.box((x - 0.06, y - 0.06, z - 0.06), (x + 0.06, y + 0.06, z + 0.06), vein)
    return m


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "models")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20261225)
    write(folder, "head_human", head_human())
    write(folder, "head_zombie", head_zombie(rng))
    write(folder, "torso", torso(False, rng))
    write(folder, "torso_zombie", torso(True, rng))
    write(folder, "arm", arm())
    write(folder, "leg", leg())
    write(folder, "forearm", forearm())
    write(folder, "figure", figure())
    write(folder, "car_body", car_body(WHITE))
    write(folder, "car_cabin", car_cabin(WHITE))
    write(folder, "wheel", wheel())
    write(folder, "tree_trunk", tree_trunk())
    write(folder, "tree_leaves", tree_leaves(rng))
    write(folder, "rock", rock(rng))
    write(folder, "ore_iron", ore(rng, (0.55, 0.35, 0.25)))
    write(folder, "crate", crate())
    write(folder, "house_roof", house_roof())
    write(folder, "backpack", backpack())
    write(folder, "food_can", can((0.75, 0.3, 0.2)))
    write(folder, "water_bottle", bottle())
    write(folder, "medkit", medkit())


if __name__ == "__main__":
    main()
