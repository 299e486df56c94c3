#!/usr/bin/env python3
"""Drives levels headless at full throttle (`skystunt --play` with a script; tilt keys held at
the times given) and prints, per level: finished or not, the time to the finish, the deaths
(respawns) and the distance reached. Used to tune the shipped levels:
    python3 tools/drive_level.py BUILD/app/skystunt island/03 desert/01 ... [--vehicle N]
    python3 tools/drive_level.py BUILD/app/skystunt all
Exit status 1 when a level was not finished.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

from catalogue import ROOT, level_names, vehicles

STEP = 0.25
# The vehicles of the gameplay scene, in catalogue order (their object names).
VEHICLE_NAMES = [v["id"] for v in vehicles()]


def bot_script(seconds, tilts, vehicle=1):
    """The driver: waits out the start, presses PLAY when an instruction shows, holds the gas;
    `tilts` is a list of (start, end, key) holds of Q or E. Samples the vehicle's place every
    STEP seconds."""
    lines = ["frames 2", "wait 3", "click-if-shown GameplayCanvas/InstructionPanel/Box/Play", "press Up"]
    events = []
    for start, end, key in tilts:
        events.append((start, "press " + key))
        events.append((end, "release " + key))
    events.sort()
    t = 0.0
    n = int(seconds / STEP)
    for i in range(n):
        nxt = (i + 1) * STEP
        while events and events[0][0] <= nxt:
            at, cmd = events.pop(0)
            if at > t:
                lines.append("wait %.3f" % (at - t))
                t = at
            lines.append(cmd)
        if nxt > t:
            lines.append("wait %.3f" % (nxt - t))
            t = nxt
        lines.append("where " + VEHICLE_NAMES[vehicle - 1])
    lines.append("quit")
    return "\n".join(lines) + "\n"


def run(binary, level, vehicle=1, seconds=100, tilts=(), keep=None):
    """Plays `level` ("island/03") with `skystunt --play` on a throw-away data folder; the
    program's own outcome line tells finished or failed, the time and the deaths."""
    script = bot_script(seconds, list(tilts), vehicle)
    with tempfile.TemporaryDirectory() as work:
        sp = os.path.join(work, "drive.txt")
        open(sp, "w").write(script)
        target = level if level.endswith(".level.json") else level.replace("/", ":")
        p = subprocess.run([binary, "--play", target, "--vehicle", str(vehicle),
                            "--headless", "--data-dir", os.path.join(work, "data"), "--script", sp],
                           capture_output=True, text=True, cwd=ROOT)
        out = p.stdout + p.stderr
        if keep:
            open(keep, "w").write(out)
    best = max((float(m.group(1)) for m in
                re.finditer(r"^\S+ at \([-\d.]+, [-\d.]+, ([-\d.]+)\)", out, re.M)), default=0.0)
    m = re.search(r"^skystunt: level \S+: (finished in|failed after) ([\d.]+) s, (\d+) death", out, re.M)
    complete = bool(m) and m.group(1) == "finished in"
    failed = bool(m) and m.group(1) == "failed after"
    errors = [l for l in out.splitlines() if l.startswith("[error]")]
    if p.returncode and not m:
        # Refused before the level began (no such level, a bad vehicle): the program says why.
        errors += [l for l in out.splitlines() if l.startswith("skystunt: ")] or ["exit %d" % p.returncode]
    return {"level": level, "vehicle": vehicle, "finished": complete, "failed": failed,
            "time": float(m.group(2)) if complete else None, "deaths": int(m.group(3)) if m else 0,
            "reached": best, "errors": errors, "rc": p.returncode}


def main(argv):
    binary = argv[1]
    names = argv[2:]
    vehicle = 1
    if "--vehicle" in names:
        i = names.index("--vehicle")
        vehicle = int(names[i + 1])
        del names[i:i + 2]
    if names == ["all"]:
        names = level_names()
    bad = 0
    for name in names:
        if not os.path.exists(os.path.join(ROOT, "content", "levels", name + ".level.json")):
            print("%-14s missing" % name)
            bad += 1
            continue
        r = run(binary, name, vehicle)
        print("%-14s %-8s time %6s deaths %d reached %.0f %s" % (
            name, "FINISHED" if r["finished"] else ("FAILED" if r["failed"] else "stuck"),
            "%.2f" % r["time"] if r["time"] else "-", r["deaths"], r["reached"],
            " ".join(r["errors"])[:200]))
        bad += not r["finished"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
