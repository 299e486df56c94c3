#!/usr/bin/env python3
"""Finds, for each composed level, a seed whose level the bot finishes (full throttle) with
fewer deaths than the level's chances, records it with the bot's time in tuning.json and
rewrites the level files:  python3 tools/levels/tune_levels.py BUILD/app/skystunt [mode/NN ...]
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import drive_level  # noqa: E402
import make_levels  # noqa: E402


def main(argv):
    binary = argv[1]
    only = argv[2:]
    tuning = json.load(open(make_levels.TUNING)) if os.path.exists(make_levels.TUNING) else {}
    for (mode, n) in sorted(make_levels.LEVELS):
        key = "%s/%02d" % (mode, n)
        if only and key not in only:
            continue
        if (mode, n) not in dict.fromkeys(make_levels.SEEDS) and key in tuning and not only:
            pass
        start = tuning.get(key, {}).get("seed", 1)
        found = None
        for seed in list(range(start, start + 200)):
            # No clock while the bot is timed: its own time decides the countdown.
            text = make_levels.generate(binary, mode, n, seed, countdown=False)
            make_levels.write(mode, n, text)
            chances = json.loads(text)["level"]["survivalChances"]
            r = drive_level.run(binary, key, 1, 120)
            if not (r["finished"] and r["deaths"] < chances and not r["errors"]):
                continue
            # The first vehicle and at least two others must finish it.
            others = 0
            for v in range(2, len(drive_level.VEHICLE_NAMES) + 1):
                others += drive_level.run(binary, key, v, 120)["finished"]
                if others >= 2:
                    break
            if others >= 2:
                found = {"seed": seed, "time": r["time"], "deaths": r["deaths"]}
                break
        if found:
            tuning[key] = found
            print(key, found, flush=True)
        else:
            print(key, "no seed found", flush=True)
        if os.environ.get("TUNE_OUT"):
            # A tuner running beside others keeps its findings apart; they are merged after.
            json.dump({key: tuning[key]} if found else {}, open(os.environ["TUNE_OUT"], "w"))
            return
        json.dump(tuning, open(make_levels.TUNING, "w"), indent=1, sort_keys=True)
    # Rewrite every level with its seed and countdown.
    import importlib
    importlib.reload(make_levels)
    for (mode, n) in make_levels.LEVELS:
        make_levels.write(mode, n, make_levels.build(binary, mode, n))


if __name__ == "__main__":
    main(sys.argv)
