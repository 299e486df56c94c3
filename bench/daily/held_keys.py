#!/usr/bin/env python3
"""The held-keys table for daily levels, made as tools/levels/held_keys.py makes it for the
shipped ones: each kept day's level with every vehicle, holding Up alone, Up + E and Up + Q
from the start, each run to its end (finished, failed, or still going after 120 s).
    python3 bench/daily/held_keys.py BUILD/app/skystunt FOLDER... [--jobs N] [--vehicles N]
Each FOLDER holds days as `skystunt --daily DATE --data-dir D` keeps them (D/daily/DATE.*); each
run gets a fresh data folder holding its day and plays daily:DATE with tools/drive_level.py's script.
Prints the share of runs that finished, per weekday and per key, and the runs that did.
"""
import collections
import datetime
import glob
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import drive_level  # noqa: E402

KEYS = [("Up", []), ("Up+E", [(0, 10000, "e")]), ("Up+Q", [(0, 10000, "q")])]


def one(args):
    binary, folder, date, vehicle, keys = args
    # The day as the player gets it: kept in the data folder and played as daily:DATE (in the
    # daily slot, without island 1's lessons), driven by the held-keys table's own script.
    with tempfile.TemporaryDirectory() as work:
        days = os.path.join(work, "data", "daily")
        os.makedirs(days)
        for ext in (".level.json", ".replay"):
            shutil.copyfile(os.path.join(folder, "daily", date + ext), os.path.join(days, date + ext))
        script = os.path.join(work, "drive.txt")
        open(script, "w").write(drive_level.bot_script(120, list(dict(KEYS)[keys]), vehicle))
        p = subprocess.run([binary, "--play", "daily:" + date, "--vehicle", str(vehicle), "--headless",
                            "--data-dir", os.path.join(work, "data"), "--script", script],
                           capture_output=True, text=True, cwd=ROOT)
    out = p.stdout + p.stderr
    if "making and proving" in out:
        return date, vehicle, keys, "!the kept day was not taken as it is (made again)"
    m = re.search(r"^skystunt: level \S+: (finished in|failed after) [\d.]+ s, (\d+) death", out, re.M)
    if p.returncode and not m:
        return date, vehicle, keys, "!" + (out.strip().splitlines() or ["exit %d" % p.returncode])[-1]
    if m and m.group(1) == "finished in":
        return date, vehicle, keys, "F" if m.group(2) == "0" else "D"
    return date, vehicle, keys, "." if m else "?"


def main(argv):
    jobs = int(argv[argv.index("--jobs") + 1]) if "--jobs" in argv else 4
    most = int(argv[argv.index("--vehicles") + 1]) if "--vehicles" in argv else None
    flags = ("--jobs", "--vehicles")
    args = [a for i, a in enumerate(argv[1:], 1) if a not in flags and argv[i - 1] not in flags]
    binary = os.path.abspath(args[0])
    files = sorted(p for d in args[1:] for p in glob.glob(os.path.join(d, "daily", "*.level.json")))
    if not files:
        sys.exit("no daily levels in " + " ".join(args[1:]))
    vehicles = range(1, min(most or 99, len(drive_level.VEHICLE_NAMES)) + 1)
    work = [(binary, os.path.dirname(os.path.dirname(f)), os.path.basename(f)[:10], v, k)
            for f in files for v in vehicles for k, _ in KEYS]
    with multiprocessing.Pool(jobs) as pool:
        results = pool.map(one, work, chunksize=8)
    broken = [r for r in results if r[3].startswith("!")]
    for date, vehicle, keys, what in broken[:5]:
        print("could not drive %s with vehicle %d (%s): %s" % (date, vehicle, keys, what[1:]))
    by_day = collections.defaultdict(lambda: [0, 0])
    by_key = collections.defaultdict(lambda: [0, 0])
    finished = []
    for date, vehicle, keys, what in results:
        day = datetime.date.fromisoformat(date).strftime("%A")
        for table, k in ((by_day, day), (by_key, keys)):
            table[k][0] += what in "FD"
            table[k][1] += 1
        if what in "FD":
            finished.append("%s v%d %s%s" % (date, vehicle, keys, "" if what == "F" else " (with a death)"))
    days = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
    for k in days + [k for k, _ in KEYS]:
        table = by_day if k in days else by_key
        if k in table:
            f, n = table[k]
            print("%-10s %5d of %5d runs finish (%.1f %%)" % (k, f, n, 100.0 * f / n))
    total = len(results)
    print("all: %d of %d runs finish (%.1f %%) over %d days, %d vehicles; %d could not be driven"
          % (len(finished), total, 100.0 * len(finished) / total, len(files), len(vehicles), len(broken)))
    print("vehicle 1: %d of %d; finished after a death: %d"
          % (sum(1 for f in finished if " v1 " in f), len(files) * len(KEYS),
             sum(1 for f in finished if "death" in f)))
    if finished:
        print("finished: " + ", ".join(finished[:40]) + (" ..." if len(finished) > 40 else ""))


if __name__ == "__main__":
    main(sys.argv)
