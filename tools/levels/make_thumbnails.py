#!/usr/bin/env python3
"""Draws a thumbnail of every level's track for its level button: the mode's sky, each piece
of the track as a band along its surface (gaps stay open), and the finish as a flag. Writes
the sprites "thumb_<mode>_<NN>" into content/sprites/sprites.json, replacing earlier ones:
    python3 tools/levels/make_thumbnails.py
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MODES = ["island", "desert", "mountain", "impossible"]
W, H = 132, 72
# sky top, sky bottom, track, accent (kickers), water or ground
COLOURS = {
    "island": ([0.25, 0.55, 0.95], [0.75, 0.9, 1.0], [0.95, 0.55, 0.2], [0.95, 0.85, 0.2], [0.15, 0.45, 0.75]),
    "desert": ([0.45, 0.6, 0.9], [1.0, 0.85, 0.6], [0.75, 0.35, 0.2], [0.95, 0.85, 0.2], [0.85, 0.7, 0.45]),
    "mountain": ([0.3, 0.4, 0.7], [0.85, 0.88, 0.95], [0.35, 0.4, 0.5], [0.95, 0.85, 0.2], [0.95, 0.96, 1.0]),
    "impossible": ([0.05, 0.02, 0.15], [0.45, 0.15, 0.5], [0.2, 0.9, 0.85], [0.95, 0.25, 0.7], None),
}
KINDS = ("flat", "ramp", "kicker", "gap", "steps", "bridge", "hill")


def surface(track):
    """Segments (z0, y0, z1, y1, kind) of the driven surface, as the level builder lays it."""
    z = y = 0.0
    out = []
    for p in track:
        kind = next(k for k in KINDS if k in p)
        length = float(p[kind])
        for _ in range(int(p.get("repeat", 1))):
            rise = float(p.get("rise", 1.5 if kind == "kicker" else 0))
            if kind == "hill":
                n = int(p.get("count", 8))
                for k in range(n):
                    a = y + rise * math.sin(math.pi * k / n)
                    b = y + rise * math.sin(math.pi * (k + 1) / n)
                    out.append((z + length * k / n, a, z + length * (k + 1) / n, b, kind))
                z += length
                continue
            if kind == "steps":
                n = int(p.get("count", 4))
                for k in range(n):
                    sy = y + rise * (k + 1) / n
                    out.append((z + length * k / n, sy, z + length * (k + 1) / n, sy, kind))
            elif kind != "gap":
                out.append((z, y, z + length, y + rise, kind))
            z += length
            y += rise
    return out, z


def thumbnail(level):
    top, bottom, track, accent, ground = COLOURS[level["theme"]]
    segs, end = surface(level["track"])
    ys = [s[1] for s in segs] + [s[3] for s in segs]
    lo, hi = min(ys), max(ys)
    span = max(hi - lo, 5.0)
    mid = (hi + lo) / 2

    def px(z, y):
        return [round(8 + (W - 16) * z / end, 2), round(H / 2 + 6 - (y - mid) / span * (H - 30), 2)]

    shapes = [{"type": "roundrect", "rect": [0, 0, W, H], "radius": 10, "color": bottom},
              {"type": "roundrect", "rect": [0, 0, W, H * 0.55], "radius": 10, "color": top},
              {"type": "roundrect", "rect": [0, H * 0.3, W, H * 0.3], "radius": 0,
               "color": [(a + b) / 2 for a, b in zip(top, bottom)]}]
    if ground:
        shapes.append({"type": "roundrect", "rect": [0, H - 12, W, 12], "radius": 6, "color": ground})
    for z0, y0, z1, y1, kind in segs:
        a, b = px(z0, y0), px(z1, y1)
        thick = 4.5
        colour = accent if kind == "kicker" else track
        shapes.append({"type": "poly", "color": colour,
                       "points": [a, b, [b[0], b[1] + thick], [a[0], a[1] + thick]]})
    # The finish flag, 8 units before the end as the builder places it.
    fz = max(0.0, end - 8)
    fy = next((s[3] for s in reversed(segs) if s[0] <= fz), 0.0)
    f = px(fz, fy)
    shapes.append({"type": "roundrect", "rect": [f[0] - 0.8, f[1] - 14, 1.6, 14], "radius": 0, "color": [1, 1, 1]})
    shapes.append({"type": "poly", "color": [0.95, 0.2, 0.2],
                   "points": [[f[0] + 0.8, f[1] - 14], [f[0] + 9, f[1] - 11], [f[0] + 0.8, f[1] - 8]]})
    return {"size": [W, H], "shapes": shapes}


def main():
    path = os.path.join(ROOT, "content", "sprites", "sprites.json")
    doc = json.load(open(path))
    sprites = doc["sprites"]
    for key in [k for k in sprites if k.startswith("thumb_")]:
        del sprites[key]
    for mode in MODES:
        for n in range(1, 11):
            lp = os.path.join(ROOT, "content", "levels", mode, "%02d.level.json" % n)
            if os.path.exists(lp):
                sprites["thumb_%s_%02d" % (mode, n)] = thumbnail(json.load(open(lp)))
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print("wrote", path)


if __name__ == "__main__":
    main()
