#!/usr/bin/env python3
"""Writes the world's ground, data/templates/world/Ground.json: a height field whose middle is flat
for the town and its roads, rolling outside it and rising into steep hills at the edges, with
invisible walls behind the hills, so nobody walks off the world. A fixed seed keeps it the same:

    scripts/make-ground.py [out-file]"""
import json
import math
import os
import random
import sys

HALF = 160.0        # the ground spans -HALF..HALF in x and z
RESOLUTION = 65     # 5 m between samples
HEIGHT = 40.0       # a height of 1 in the samples
FLAT = 100.0        # the town and everything players walk to lies inside this square
HILLS = 125.0       # the hills start here and reach the full height at the edge
WALL = 148.0        # invisible walls stand here, well up the hills


def value_noise(rng, size):
    grid = [[rng.random() for _ in range(size + 1)] for _ in range(size + 1)]

    def sample(u, v):
        x, z = u * size, v * size
        i, j = min(int(x), size - 1), min(int(z), size - 1)
        fx, fz = x - i, z - j
        fx, fz = fx * fx * (3 - 2 * fx), fz * fz * (3 - 2 * fz)
        top = grid[j][i] * (1 - fx) + grid[j][i + 1] * fx
        bottom = grid[j + 1][i] * (1 - fx) + grid[j + 1][i + 1] * fx
        return top * (1 - fz) + bottom * fz
    return sample


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "templates",
                                                            "world", "Ground.json")
    rng = random.Random(20261225)
    coarse, fine = value_noise(rng, 6), value_noise(rng, 17)
    heights = []
    for j in range(RESOLUTION):
        for i in range(RESOLUTION):
            u, v = i / (RESOLUTION - 1), j / (RESOLUTION - 1)
            x, z = -HALF + 2 * HALF * u, -HALF + 2 * HALF * v
            r = max(abs(x), abs(z))
            bumps = 0.6 * coarse(u, v) + 0.4 * fine(u, v)
            if r <= FLAT:
                h = 0.0
            elif r < HILLS:
                t = (r - FLAT) / (HILLS - FLAT)
                h = 0.06 * bumps * t * t * (3 - 2 * t)
            else:
                t = (r - HILLS) / (HALF - HILLS)
                h = 0.06 * bumps + (0.94 * t ** 1.5) * (0.75 + 0.25 * bumps)
            heights.append(round(min(h, 1.0), 4))
    field = {"Resolution": RESOLUTION, "Size": [2 * HALF, HEIGHT, 2 * HALF], "Heights": heights,
             "FlatColor": "#4D7A3D", "SteepColor": "#7A7064", "SteepSlope": 0.6}
    walls = []
    for name, centre, size in (("North Wall", [0, 40, WALL], [2 * WALL, 80, 1]), ("South Wall", [0, 40, -WALL], [2 * WALL, 80, 1]),
                               ("East Wall", [WALL, 40, 0], [1, 80, 2 * WALL]), ("West Wall", [-WALL, 40, 0], [1, 80, 2 * WALL])):
        walls.append({"name": name, "position": [centre[0] + HALF, centre[1], centre[2] + HALF],
                      "components": [{"type": "BoxCollider", "Size": size}]})
    ground = {
        "name": "Ground",
        "position": [-HALF, 0, -HALF],
        "components": [
            {"type": "MeshRenderer", "Mesh": "HeightField", "Color": "#FFFFFF", "Terrain": field},
            {"type": "TerrainCollider", "Size": field["Size"], "Resolution": RESOLUTION, "Heights": heights},
            {"type": "PlacingArea"},  # players build on the ground
        ],
        "children": walls,
    }
    with open(out, "w") as f:
        json.dump(ground, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
