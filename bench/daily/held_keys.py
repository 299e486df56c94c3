#!/usr/bin/env python3
"""The held-keys table for daily levels, made as tools/levels/held_keys.py makes it for the
shipped ones: each kept day's level with every vehicle, holding Up alone, Up + E and Up + Q
from the start, each run to its end (finished, failed, or still going after 120 s).
    python3 bench/daily/held_keys.py BUILD/app/skystunt FOLDER... [--jobs N]
Each FOLDER holds days as `skystunt --daily DATE --data-dir D` keeps them (D/daily/DATE.level.json).
Prints the share of runs that finished, per weekday and per key, and the runs that did.
"""
import collections
import datetime
import glob
import multiprocessing
import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import drive_level  # noqa: E402

KEYS = [("Up", []), ("Up+E", [(0, 10000, "e")]), ("Up+Q", [(0, 10000, "q")])]


def one(args):
    binary, path, vehicle, keys = args
    r = drive_level.run(binary, path, vehicle, 120, dict(KEYS)[keys])
    if r["errors"]:
        return path, vehicle, keys, "!" + r["errors"][0]
    return path, vehicle, keys, "F" if r["finished"] else "." if r["failed"] else "?"


def main(argv):
    jobs = int(argv[argv.index("--jobs") + 1]) if "--jobs" in argv else 4
    args = [a for i, a in enumerate(argv[1:], 1) if a != "--jobs" and argv[i - 1] != "--jobs"]
    binary = os.path.abspath(args[0])
    files = sorted(p for d in args[1:] for p in glob.glob(os.path.join(d, "daily", "*.level.json")))
    if not files:
        sys.exit("no daily levels in " + " ".join(args[1:]))
    vehicles = range(1, len(drive_level.VEHICLE_NAMES) + 1)
    # Played as plain level files (a file in daily/ would be taken for the day, made again on
    # each run's throw-away data folder): <month>/<day>.level.json, the names a level file has.
    stage = tempfile.mkdtemp(prefix="daily-held-keys-")
    staged = {}
    for f in files:
        date = os.path.basename(f)[:10]
        folder = os.path.join(stage, "m" + date[5:7])
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, date[8:10] + ".level.json")
        shutil.copyfile(f, path)
        staged[path] = date
    work = [(binary, f, v, k) for f in staged for v in vehicles for k, _ in KEYS]
    try:
        with multiprocessing.Pool(jobs) as pool:
            results = pool.map(one, work, chunksize=8)
    finally:
        shutil.rmtree(stage, ignore_errors=True)
    broken = [r for r in results if r[3].startswith("!")]
    for path, vehicle, keys, what in broken[:5]:
        print("could not drive %s with vehicle %d (%s): %s" % (staged[path], vehicle, keys, what[1:]))
    by_day = collections.defaultdict(lambda: [0, 0])
    by_key = collections.defaultdict(lambda: [0, 0])
    finished = []
    for path, vehicle, keys, what in results:
        date = staged[path]
        day = datetime.date.fromisoformat(date).strftime("%A")
        for table, k in ((by_day, day), (by_key, keys)):
            table[k][0] += what == "F"
            table[k][1] += 1
        if what == "F":
            finished.append("%s v%d %s" % (date, vehicle, keys))
    days = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
    for k in days + [k for k, _ in KEYS]:
        table = by_day if k in days else by_key
        if k in table:
            f, n = table[k]
            print("%-10s %5d of %5d runs finish (%.1f %%)" % (k, f, n, 100.0 * f / n))
    total = len(results)
    print("all: %d of %d runs finish (%.1f %%) over %d days, %d vehicles; %d could not be driven"
          % (len(finished), total, 100.0 * len(finished) / total, len(files), len(vehicles), len(broken)))
    print("vehicle 1: %d of %d" % (sum(1 for f in finished if " v1 " in f), len(files) * len(KEYS)))
    if finished:
        print("finished: " + ", ".join(finished[:40]) + (" ..." if len(finished) > 40 else ""))


if __name__ == "__main__":
    main(sys.argv)
