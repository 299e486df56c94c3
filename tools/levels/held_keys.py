#!/usr/bin/env python3
"""The table of keys held from the start: every shipped level with every vehicle, holding Up
alone, Up + E and Up + Q, each run to its end (finished, failed, or still going after 120 s).
    python3 tools/levels/held_keys.py BUILD/app/skystunt [--jobs N]
Prints one line per level (F finished, . failed, ? neither) and the share that finished past
island 02; a run that neither finishes nor fails is one the stuck rule did not end.
"""
import multiprocessing
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import drive_level  # noqa: E402
import make_levels  # noqa: E402

KEYS = [("Up", []), ("Up+E", [(0, 10000, "e")]), ("Up+Q", [(0, 10000, "q")])]


def one(args):
    binary, level, vehicle, keys = args
    r = drive_level.run(binary, level, vehicle, 120, dict(KEYS)[keys])
    return level, vehicle, keys, "F" if r["finished"] else "." if r["failed"] else "?"


def main(argv):
    binary = argv[1]
    jobs = int(argv[argv.index("--jobs") + 1]) if "--jobs" in argv else 4
    levels = ["%s/%02d" % (m, n) for m in make_levels.MODES for n in range(1, 11)]
    vehicles = range(1, len(drive_level.VEHICLE_NAMES) + 1)
    work = [(binary, lv, v, k) for lv in levels for v in vehicles for k, _ in KEYS]
    with multiprocessing.Pool(jobs) as pool:
        results = pool.map(one, work, chunksize=4)
    table = {(lv, v, k): r for lv, v, k, r in results}
    print("%-14s %s" % ("level", "  ".join("v%d:U E Q" % v for v in vehicles)))
    past = finished = unended = 0
    for lv in levels:
        cells = []
        for v in vehicles:
            cells.append("   " + " ".join(table[(lv, v, k)] for k, _ in KEYS))
        print("%-14s %s" % (lv, "  ".join(cells)))
        if lv not in ("island/01", "island/02"):
            for v in vehicles:
                for k, _ in KEYS:
                    past += 1
                    finished += table[(lv, v, k)] == "F"
                    unended += table[(lv, v, k)] == "?"
    print("past island 02: %d of %d runs finish (%.1f %%); %d neither finish nor fail"
          % (finished, past, 100.0 * finished / max(1, past), unended))


if __name__ == "__main__":
    main(sys.argv)
