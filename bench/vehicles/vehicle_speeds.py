#!/usr/bin/env python3
"""Measures each vehicle of the gameplay scene on test tracks in the real program (headless):
top speed and the time from rest to 100 km/h at full throttle on a long flat, and the
climbing limit: the steepest 40 m ramp it drives up from a 4 m run-up.
    python3 bench/vehicles/vehicle_speeds.py BUILD/app/skystunt
The track replaces island 01 in a linked copy of content/, so nothing shipped is touched.
"""
import json
import math
import shutil
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from drive_level import VEHICLE_NAMES  # noqa: E402

STEP = 0.1
TRACK = {"theme": "island", "level": {"winReward": 1, "loseReward": 0, "survivalChances": 3, "spawn": {"at": 6}},
         "track": [{"flat": 1900}]}


def drive(binary, work, content, vehicle, name, seconds, step):
    lines = ["frames 2", "wait 3", "press Up"]
    for _ in range(int(seconds / step)):
        lines += ["wait %.2f" % step, "where " + name]
    lines.append("quit")
    sp = os.path.join(work, "s.txt")
    open(sp, "w").write("\n".join(lines) + "\n")
    env = dict(os.environ, SKYSTUNT_CONTENT_DIR=content)
    out = subprocess.run([binary, "--play", "island:1", "--vehicle", str(vehicle), "--headless", "--data-dir",
                          os.path.join(work, "d"), "--script", sp], env=env, capture_output=True, text=True).stdout
    shutil.rmtree(os.path.join(work, "d"), ignore_errors=True)
    return [(float(m.group(1)), float(m.group(2))) for m in
            re.finditer(r" at \([-\d.]+, ([-\d.]+), ([-\d.]+)\)", out)]


def climb_limit(binary, work, content, level, vehicle, name):
    best = 0
    for angle in range(10, 65, 5):
        rise = 40 * math.tan(math.radians(angle))
        track = dict(TRACK, track=[{"flat": 10}, {"ramp": 40, "rise": round(rise, 2)}, {"flat": 60}])
        json.dump(track, open(level, "w"))
        samples = drive(binary, work, content, vehicle, name, 12, 0.5)
        if not samples or max(z for _, z in samples) < 52:
            break
        best = angle
    return best


def main(binary):
    with tempfile.TemporaryDirectory() as work:
        content = os.path.join(work, "content")
        subprocess.run(["cp", "-rs", os.path.join(ROOT, "content"), content], check=True)
        level = os.path.join(content, "levels", "island", "01.level.json")
        os.remove(level)
        json.dump(TRACK, open(level, "w"))
        print("%-12s %10s %10s %10s" % ("vehicle", "top km/h", "0-100 s", "climb deg"))
        for i, name in enumerate(VEHICLE_NAMES):
            json.dump(TRACK, open(level, "w"))
            zs = [z for _, z in drive(binary, work, content, i + 1, name, 40, STEP)]
            speeds = [(zs[k + 1] - zs[k - 1]) / (2 * STEP) * 3.6 for k in range(1, len(zs) - 1)]
            top = max(speeds) if speeds else 0
            t100 = next(((k + 1) * STEP for k, v in enumerate(speeds) if v >= 100), None)
            climb = climb_limit(binary, work, content, level, i + 1, name)
            print("%-12s %10.1f %10s %10d" % (name, top, "%.1f" % t100 if t100 else "never", climb), flush=True)


if __name__ == "__main__":
    main(sys.argv[1])
