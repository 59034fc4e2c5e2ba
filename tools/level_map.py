#!/usr/bin/env python3
"""Draws a level from above as the tool wrote it: the asphalt, kerbs and
painted lines, the fail zones (red), the roundabouts' islands, the bays, the
one-way stretches, and every traffic car's loop with the car where it starts.
For a designer checking a plan's road graph at a glance.

    python3 tools/level_map.py 22 level22_map.png     # level 22 (from 1)

Standard library only (the PNG is written by hand).
"""

import json
import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCALE = 4  # pixels a metre


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 3:(y + 1) * w * 3]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-3].strip(), file=sys.stderr)
        return 2
    n = int(sys.argv[1])
    level = json.loads((ROOT / ("assets/templates/levels/level_%02d.json" % n)).read_text())["object"]
    kids = {c.get("name"): c for c in level["children"]}
    shapes = []  # (kind, data)

    def strips(o):
        for c in o.get("components", []):
            if c.get("type") == "StripMesh":
                for s in c["strips"]:
                    yield s[0], s[1], s[2], s[3], (s[4] if len(s) > 4 else c["width"])

    for part in kids.get("Road", {}).get("children", []):
        colour = {"Asphalt": (70, 70, 74), "Lines": (240, 240, 240), "CentreLine": (240, 240, 240)}.get(part["name"])
        for s in strips(part):
            shapes.append(("strip", s, colour))
    for part in kids.get("Kerbs", {}).get("children", [])[:1]:
        for s in strips(part):
            shapes.append(("strip", s[:4] + (0.5,), (230, 120, 120)))
    for z in kids.get("FailZones", {}).get("children", []):
        (x, _, zz), (sx, _, sz) = z["position"], z["scale"]
        shapes.append(("box", (x, zz, sx, sz), (150, 40, 40)))
    for isl in kids.get("Roundabouts", {}).get("children", []):
        x, _, z = isl["position"]
        r = next(c for c in isl["children"] if c["name"] == "Grass")["scale"][0] / 2
        shapes.append(("disc", (x, z, r), (60, 140, 60)))
    for bay in kids.get("TotalParkings", {}).get("children", []):
        x, _, z = bay["position"]
        shapes.append(("disc", (x, z, 1.2), (255, 210, 40)))
    routes = {r["name"]: r for r in kids.get("Cars", {}).get("children", [{}])[0].get("children", [])} \
        if "Cars" in kids else {}
    for r in routes.values():
        pts = [(p["position"][0], p["position"][2]) for p in r["children"]]
        for a, b in zip(pts, pts[1:] + pts[:1]):
            shapes.append(("strip", (a[0], a[1], b[0], b[1], 0.3), (80, 200, 255)))
    for c in kids.get("Cars", {}).get("children", [])[1:]:
        x, _, z = c["position"]
        shapes.append(("disc", (x, z, 1.0), (40, 120, 255)))
    shapes.append(("disc", (0.0, 0.0, 1.3), (255, 160, 0)))  # the bus's start

    xs, zs = [], []
    for kind, d, _ in shapes:
        if kind == "box":
            xs += [d[0] - d[2] / 2, d[0] + d[2] / 2]
            zs += [d[1] - d[3] / 2, d[1] + d[3] / 2]
        elif kind == "strip":
            xs += [d[0], d[2]]
            zs += [d[1], d[3]]
    x0, x1, z0, z1 = min(xs), max(xs), min(zs), max(zs)
    w, h = int((x1 - x0) * SCALE) + 1, int((z1 - z0) * SCALE) + 1
    pix = bytearray([120, 170, 90] * (w * h))

    def put(px, py, colour):
        if 0 <= px < w and 0 <= py < h:
            i = (py * w + px) * 3
            pix[i:i + 3] = bytes(colour)

    def to_px(x, z):  # north up, east right
        return (x - x0) * SCALE, (z1 - z) * SCALE

    for kind, d, colour in shapes:
        if kind == "box":
            ax, ay = to_px(d[0] - d[2] / 2, d[1] + d[3] / 2)
            for py in range(int(ay), int(ay + d[3] * SCALE)):
                for px in range(int(ax), int(ax + d[2] * SCALE)):
                    if (px + py) % 6 < 2:
                        put(px, py, colour)
        elif kind == "disc":
            cx, cy = to_px(d[0], d[1])
            r = d[2] * SCALE
            for py in range(int(cy - r), int(cy + r) + 1):
                for px in range(int(cx - r), int(cx + r) + 1):
                    if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                        put(px, py, colour)
        else:
            ax, ay = to_px(d[0], d[1])
            bx, by = to_px(d[2], d[3])
            length = math.hypot(bx - ax, by - ay)
            half = max(0.5, d[4] * SCALE / 2)
            ux, uy = ((bx - ax) / length, (by - ay) / length) if length else (1.0, 0.0)
            for i in range(int(length) + 1):
                for j in range(-int(half), int(half) + 1):
                    put(int(ax + ux * i - uy * j), int(ay + uy * i + ux * j), colour)
    png(sys.argv[2], w, h, pix)
    print("wrote %s (%d x %d, %d px a metre)" % (sys.argv[2], w, h, SCALE))
    return 0


if __name__ == "__main__":
    sys.exit(main())
