#!/usr/bin/env python3
"""Draws the game's icon (a survivor's silhouette under a full moon) as a PNG, with the standard
library only, so the icon can be remade on any machine: scripts/make-icon.py data/textures/icon.png"""
import math
import struct
import sys
import zlib

SIZE = 128


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def coverage(distance):
    # Signed distance (negative inside) to a soft edge one pixel wide.
    return max(0.0, min(1.0, 0.5 - distance))


def pixel(x, y):
    cx, cy = x + 0.5, y + 0.5
    # Rounded square: the tile every desktop shows.
    half, radius = SIZE / 2 - 2, 22
    qx, qy = abs(cx - SIZE / 2) - (half - radius), abs(cy - SIZE / 2) - (half - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    alpha = coverage(outside)
    if alpha == 0:
        return (0, 0, 0, 0)
    sky = mix((18, 24, 48), (70, 40, 52), cy / SIZE)
    moon = coverage(math.hypot(cx - 80, cy - 42) - 26)
    colour = mix(sky, (236, 226, 190), moon)
    # The survivor: head and shoulders, dark against the moon, with a rifle across the back.
    head = math.hypot(cx - 58, cy - 66) - 13
    body = max(abs(cx - 58) - min(30.0, 12 + (cy - 78) * 0.9), 78 - cy)
    rifle = abs((cy - 74) + (cx - 58) * 0.9) - 2.2 if 40 < cx < 82 else 1e9
    ground = cy - 110
    silhouette = coverage(min(head, body, rifle, -ground if ground > 0 else 1e9))
    colour = mix(colour, (12, 14, 16), silhouette)
    # Two red eyes of something behind the hill.
    for ex in (22, 30):
        colour = mix(colour, (220, 40, 30), coverage(math.hypot(cx - ex, cy - 98) - 2.2))
    return colour + (round(255 * alpha),)


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "data/textures/icon.png"
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))
