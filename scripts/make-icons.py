#!/usr/bin/env python3
"""Draws the item icons of the inventory grids, data/textures/icons/*.png (64 x 64, transparent), from
a few flat shapes each, with the standard library only:

    scripts/make-icons.py [out-folder]

Shapes are signed-distance functions, so edges come out smooth at any size; each icon is a list of
(shape, colour) painted in order over a transparent tile, with a dark outline for legibility on any
slot colour."""
import math
import os
import struct
import sys
import zlib

SIZE = 64


def box(cx, cy, hw, hh, angle=0.0, round_=0.0):
    c, s = math.cos(angle), math.sin(angle)

    def d(x, y):
        x, y = x - cx, y - cy
        x, y = c * x + s * y, -s * x + c * y
        qx, qy = abs(x) - hw + round_, abs(y) - hh + round_
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - round_
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * min(rx, ry)


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def half_below(shape, y0):
    return lambda x, y: max(shape(x, y), y0 - y)


def half_above(shape, y0):
    return lambda x, y: max(shape(x, y), y - y0)


def cover(d):
    return max(0.0, min(1.0, 0.5 - d))


def paint(layers):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            x, y = px + 0.5, py + 0.5
            r = g = b = a = 0.0
            for shape, colour in layers:
                d = shape(x, y)
                outline = cover(d - 1.6)  # a dark rim around every shape
                for value, col in ((outline, (0.08, 0.07, 0.06)), (cover(d), colour)):
                    if value <= 0:
                        continue
                    r, g, b = (r * (1 - value) + col[0] * value, g * (1 - value) + col[1] * value,
                               b * (1 - value) + col[2] * value)
                    a = a + value * (1 - a)
            row.append((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))
        rows.append(row)
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


METAL, DARK_METAL, WOOD, DARK_WOOD = (0.3, 0.31, 0.33), (0.17, 0.17, 0.19), (0.55, 0.36, 0.2), (0.4, 0.26, 0.14)
BRASS, RED, WHITE, OLIVE = (0.85, 0.66, 0.25), (0.78, 0.12, 0.1), (0.93, 0.93, 0.9), (0.36, 0.42, 0.22)
D = math.radians

ICONS = {
    "rifle": [(box(40, 30, 20, 3.5, D(-30)), DARK_METAL), (box(17, 44, 9, 5, D(-30), 2), WOOD),
              (box(37, 37, 3, 6, D(-30)), DARK_METAL), (box(34, 24, 7, 2.2, D(-30)), METAL)],
    "pistol": [(box(34, 26, 17, 5, 0, 1.5), DARK_METAL), (box(24, 40, 5, 12, D(15), 2), DARK_WOOD),
               (box(33, 34, 4, 2, 0), METAL)],
    "shotgun": [(box(38, 30, 23, 3, D(-30)), METAL), (box(40, 34, 12, 3, D(-30)), DARK_WOOD),
                (box(15, 46, 9, 5.5, D(-30), 2), WOOD)],
    "axe": [(box(30, 36, 2.8, 24, D(25), 1), WOOD), (cut(ellipse(40, 16, 14, 11), circle(52, 4, 9)), METAL)],
    "ammo": [(union(box(x, 38, 4.5, 14, 0, 1), circle(x, 23, 4.5)), BRASS) for x in (20, 32, 44)],
    "shells": [(box(x, 36, 5.5, 15, 0, 1), RED) for x in (22, 42)] + [(box(x, 48, 5.5, 4), BRASS) for x in (22, 42)],
    "food": [(box(32, 34, 15, 18, 0, 3), (0.75, 0.3, 0.2)), (box(32, 34, 15, 6), (0.92, 0.85, 0.6)),
             (box(32, 16, 15, 2.5, 0, 1), (0.7, 0.7, 0.72))],
    "water": [(box(32, 38, 12, 20, 0, 4), (0.55, 0.75, 0.92)), (box(32, 14, 6, 5, 0, 1), (0.2, 0.35, 0.8)),
              (box(32, 40, 12, 6), WHITE)],
    "medkit": [(box(32, 36, 24, 17, 0, 3), WHITE), (box(32, 36, 3.5, 10), RED), (box(32, 36, 10, 3.5), RED),
               (box(32, 17, 7, 3, 0, 1), DARK_METAL)],
    "bandage": [(ellipse(32, 32, 20, 16), WHITE), (ellipse(32, 32, 8, 6), (0.85, 0.82, 0.75))],
    "grenade": [(ellipse(32, 38, 14, 17), OLIVE), (box(32, 18, 6, 4), DARK_METAL), (circle(44, 16, 5), METAL)],
    "helmet": [(half_above(ellipse(32, 40, 22, 22), 40), OLIVE), (box(32, 41, 25, 3, 0, 1), (0.3, 0.35, 0.18))],
    "armour": [(cut(box(32, 34, 18, 22, 0, 5), ellipse(32, 12, 9, 8)), (0.25, 0.3, 0.22)),
               (box(32, 36, 12, 3), (0.2, 0.22, 0.18)), (box(32, 46, 12, 3), (0.2, 0.22, 0.18))],
    "backpack": [(box(32, 36, 17, 22, 0, 6), (0.36, 0.4, 0.24)), (box(32, 44, 12, 9, 0, 3), (0.3, 0.34, 0.2)),
                 (box(32, 13, 8, 4, 0, 2), (0.18, 0.16, 0.12))],
    "boots": [(union(box(24, 30, 7, 16, 0, 2), box(30, 44, 14, 6, 0, 3)), (0.36, 0.25, 0.16)),
              (box(30, 50, 15, 2.5), (0.12, 0.1, 0.08))],
    "wood": [(box(32, y, 22, 6, 0, 5), WOOD) for y in (24, 40)] + [(circle(10, y, 5), (0.8, 0.65, 0.42)) for y in (24, 40)],
    "stone": [(union(ellipse(30, 36, 20, 14), ellipse(40, 28, 12, 10)), (0.55, 0.54, 0.52))],
    "iron": [(box(32, 36, 22, 10, 0, 2), (0.62, 0.6, 0.6)), (box(32, 30, 16, 5, 0, 2), (0.75, 0.74, 0.74))],
    "meat_raw": [(ellipse(30, 34, 20, 15), (0.82, 0.22, 0.22)), (ellipse(26, 34, 9, 6), (0.95, 0.75, 0.7)),
                 (box(50, 44, 8, 3, D(30), 1.5), WHITE)],
    "meat_cooked": [(ellipse(30, 34, 20, 15), (0.5, 0.27, 0.12)), (ellipse(26, 34, 9, 6), (0.68, 0.42, 0.2)),
                    (box(50, 44, 8, 3, D(30), 1.5), WHITE)],
    "wall": [(box(32, 32, 24, 22), (0.7, 0.5, 0.3))] + [(box(32, y, 24, 0.8), DARK_WOOD) for y in (21, 32, 43)],
    "storage_box": [(box(32, 36, 22, 16, 0, 1), WOOD), (box(32, 22, 23, 4, 0, 1), DARK_WOOD),
                    (box(32, 32, 3, 4), BRASS)],
    "trap": [(box(32, 46, 24, 4, 0, 1), DARK_METAL)] + [(union(box(x, 36, 2, 8)), METAL) for x in (14, 23, 32, 41, 50)],
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "textures", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, layers in ICONS.items():
        write_png(os.path.join(folder, name + ".png"), paint(layers))


if __name__ == "__main__":
    main()
