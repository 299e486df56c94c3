#!/usr/bin/env python3
"""Draws the web app's icons: a car flying off a ramp against the sky.

make_icons.py OUT_DIR writes icon-192.png, icon-512.png and icon-maskable-512.png (the
maskable one keeps the picture inside the middle 80 %, where every launcher's mask leaves it).
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SKY_TOP = (0x2A, 0x7F, 0xD4)
SKY_LOW = (0xA8, 0xDA, 0xFF)
SUN = (0xFF, 0xE9, 0x8A)
DECK = (0x23, 0x30, 0x42)
RAMP = (0x3A, 0x4B, 0x62)
EDGE = (0xF2, 0xB6, 0x2E)
BODY = (0xE8, 0x41, 0x2C)
WINDOW = (0xC4, 0xE9, 0xFF)
TYRE = (0x1A, 0x1A, 0x1A)
HUB = (0x9A, 0xA4, 0xAE)
STREAK = (0xFF, 0xFF, 0xFF)

TILT = math.radians(-14)
CAR_X, CAR_Y = 0.60, 0.44


def rounded_box(x, y, hw, hh, r):
    dx, dy = abs(x) - (hw - r), abs(y) - (hh - r)
    if dx <= 0 or dy <= 0:
        return abs(x) <= hw and abs(y) <= hh
    return dx * dx + dy * dy <= r * r


def car(x, y):
    """Colour of the car at scene point (x, y), or None."""
    c, s = math.cos(-TILT), math.sin(-TILT)
    lx, ly = (x - CAR_X) * c - (y - CAR_Y) * s, (x - CAR_X) * s + (y - CAR_Y) * c
    for wx in (-0.105, 0.105):
        d = (lx - wx) ** 2 + (ly - 0.055) ** 2
        if d <= 0.022 ** 2:
            return HUB
        if d <= 0.052 ** 2:
            return TYRE
    if rounded_box(lx, ly, 0.17, 0.045, 0.03):
        return BODY
    # The cabin: a trapezoid above the body, its window inset.
    if -0.115 <= ly <= -0.03:
        t = (ly + 0.115) / 0.085
        half = 0.06 + 0.035 * t
        cx = -0.015
        if abs(lx - cx) <= half:
            return WINDOW if abs(lx - cx) <= half - 0.018 and ly >= -0.097 else BODY
    return None


def streak(x, y):
    for sy, x0, x1 in ((0.36, 0.18, 0.36), (0.45, 0.12, 0.34), (0.54, 0.20, 0.36)):
        if x0 <= x <= x1 and abs(y - sy) <= 0.012:
            return STREAK
        for ex in (x0, x1):
            if (x - ex) ** 2 + (y - sy) ** 2 <= 0.012 ** 2:
                return STREAK
    return None


def scene(x, y):
    hit = car(x, y) or streak(x, y)
    if hit:
        return hit
    # The ramp rises to the right and ends in a lip; the landing deck waits beyond the gap.
    if 0.84 <= y:
        if x <= 0.50 or x >= 0.76:
            return DECK
    if 0.04 <= x <= 0.50 and y >= 0.84 - (x - 0.04) * (0.22 / 0.46):
        return EDGE if x >= 0.485 and y <= 0.66 else RAMP
    if x >= 0.76 and y >= 0.80:
        return EDGE if y <= 0.815 else DECK
    if (x - 0.80) ** 2 + (y - 0.20) ** 2 <= 0.085 ** 2:
        return SUN
    t = max(0.0, min(1.0, y))
    return tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_LOW))


def render(size, inset):
    """RGBA rows; each pixel the mean of 2x2 samples. `inset` shrinks the picture around the
    middle (the sky still fills the square)."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0]
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    u, v = (px + sx) / size, (py + sy) / size
                    u, v = 0.5 + (u - 0.5) / inset, 0.5 + (v - 0.5) / inset
                    if not (0 <= u <= 1 and 0 <= v <= 1):
                        col = SKY_LOW if v > 0.5 else SKY_TOP
                        col = DECK if v > 1 else col
                    else:
                        col = scene(u, v)
                    for i in range(3):
                        acc[i] += col[i]
            row += bytes((acc[0] // 4, acc[1] // 4, acc[2] // 4, 255))
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    write_png(out / "icon-192.png", 192, render(192, 1.0))
    big = render(512, 1.0)
    write_png(out / "icon-512.png", 512, big)
    write_png(out / "icon-maskable-512.png", 512, render(512, 0.8))


if __name__ == "__main__":
    main()
