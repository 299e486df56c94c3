#!/usr/bin/env python3
"""Drives levels headless with the bot's script (full throttle; tilt keys held at the times
given) and prints, per level: finished or not, the time to the finish, the deaths (respawns)
and the distance reached. Used to tune the shipped levels:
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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODES = ["island", "desert", "mountain", "impossible"]
STEP = 0.25
# The vehicles of the gameplay scene, in order (their object names).
VEHICLE_NAMES = ["Stock", "DuneHopper", "SkyRunner", "MudTruck", "RallyAce", "Monster", "Thunder", "PhantomGT"]


def bot_script(level_path, seconds, tilts, vehicle=1):
    """The bot: waits out the start, presses PLAY when an instruction shows, holds the gas;
    `tilts` is a list of (start, end, key) holds of Q or E."""
    lines = ["frames 2", "expect-scene MyGamePlay", "wait 3",
             "click-if-shown GameplayCanvas/InstructionPanel/Box/Play", "press Up"]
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
        lines.append("where-active GameplayCanvas/LevelCompletePanel")
    lines.append("dump")
    lines.append("quit")
    return "\n".join(lines) + "\n"


def run(binary, level, vehicle=1, seconds=100, tilts=(), keep=None):
    path = os.path.join(ROOT, "content", "levels", level + ".level.json")
    script = bot_script(path, seconds, list(tilts), vehicle)
    with tempfile.TemporaryDirectory() as work:
        sp = os.path.join(work, "bot.txt")
        # where-active is not a script command: strip it, the dump at the end tells the panel.
        script = "\n".join(l for l in script.splitlines() if not l.startswith("where-active")) + "\n"
        open(sp, "w").write(script)
        env = dict(os.environ, SKYSTUNT_START_LEVEL=level, SKYSTUNT_START_VEHICLE=str(vehicle))
        p = subprocess.run([binary, "--headless", "--scene", "MyGamePlay", "--data-dir",
                            os.path.join(work, "data"), "--script", sp],
                           env=env, capture_output=True, text=True, cwd=ROOT)
        out = p.stdout + p.stderr
        if keep:
            open(keep, "w").write(out)
    zs = [(float(m.group(2)), float(m.group(3))) for m in
          re.finditer(r"^\S+ at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)", out, re.M)]
    # The last level of a mode ends on the mode-complete panel.
    complete = re.search(r"^GameplayCanvas/(LevelComplete|GameComplete)Panel$", out, re.M) is not None
    failed = re.search(r"^GameplayCanvas/LevelFailedPanel$", out, re.M) is not None
    deaths = 0
    finish_t = None
    best = 0.0
    for i in range(1, len(zs)):
        if zs[i][1] < zs[i - 1][1] - 3 or zs[i][0] > 500:
            deaths += 1 if not (zs[i - 1][0] > 500) else 0
        best = max(best, zs[i][1])
    if complete:
        # The vehicle stops dead in the finish volume: the first sample of the final rest.
        last = zs[-1][1]
        for i, (y, z) in enumerate(zs):
            if abs(z - last) < 0.05:
                finish_t = (i + 1) * STEP
                break
    errors = [l for l in out.splitlines() if l.startswith("[error]")]
    return {"level": level, "vehicle": vehicle, "finished": complete, "failed": failed,
            "time": finish_t, "deaths": deaths, "reached": best, "errors": errors, "rc": p.returncode}


def main(argv):
    binary = argv[1]
    names = argv[2:]
    vehicle = 1
    if "--vehicle" in names:
        i = names.index("--vehicle")
        vehicle = int(names[i + 1])
        del names[i:i + 2]
    if names == ["all"]:
        names = ["%s/%02d" % (m, j) for m in MODES for j in range(1, 11)]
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
