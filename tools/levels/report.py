#!/usr/bin/env python3
"""The tuned levels as tools/levels/tuning.json and the par replays stand: per level its place,
the number it was composed as, its seed, the difficulty score and how many of the 64 small
changes to each vehicle's winning run still finish (`skystunt --tolerance`), which vehicles
have a par, and whether vehicle 1's run needs the brake and tilt; then whether the score
rises through each mode (each 10 its hardest, the modes in order) and what finishing every
level once with vehicle 1 pays per mode against the vehicle prices.
    python3 tools/levels/report.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_levels  # noqa: E402

LEVELS_DIR = os.path.join(make_levels.ROOT, "content", "levels")


def replay_outcome(path):
    """The outcome in a replay's header (its second line)."""
    with open(path, "rb") as f:
        f.readline()
        return json.loads(f.readline())["outcome"]


def main():
    tuning = json.load(open(make_levels.TUNING))
    print("level          as seed  score  tolerance v1..v8 (- no par)          brake tilt allRules")
    brake = tilt = counted = 0
    scores = {}
    for mode in make_levels.MODES:
        for n in range(1, 11):
            key = "%s/%02d" % (mode, n)
            t = tuning.get(key)
            if not t:
                print("%-14s (written by hand: a lesson)" % key)
                continue
            tol = t.get("tolerance", {})
            cells = " ".join("%2s" % tol[str(v)] if str(v) in tol else " -" for v in range(1, 9))
            needs = t.get("needs", {})
            brake += bool(needs.get("brake"))
            tilt += bool(needs.get("tilt"))
            counted += 1
            scores.setdefault(mode, []).append(t["score"])
            print("%-14s %2s %4d %6.2f  %s  %5s %5s %s%s" % (
                key, t.get("composedAs", n), t["seed"], t["score"], cells, needs.get("brake"),
                needs.get("tilt"), t.get("allRules"), "  (finished by hand)" if t.get("hand") else ""))
    print("levels needing the brake: %d of %d; tilt: %d of %d" % (brake, counted, tilt, counted))
    means = []
    for mode in make_levels.MODES:
        s = scores.get(mode, [])
        if not s:
            continue
        falls = sum(b < a for a, b in zip(s, s[1:]))
        means.append(sum(s) / len(s))
        print("%-10s mean %.2f, %d fall%s, its last the hardest: %s" % (
            mode, means[-1], falls, "" if falls == 1 else "s", s[-1] == max(s)))
    print("modes in order by their means: %s" % all(a < b for a, b in zip(means, means[1:])))
    total = 0
    for mode in make_levels.MODES:
        paid = 0
        for n in range(1, 11):
            par = os.path.join(LEVELS_DIR, mode, "%02d.replay" % n)
            if os.path.exists(par):
                paid += replay_outcome(par)["coins"]
        total += paid
        print("%-10s pays %6d coins (vehicle 1's par runs), %6d by its end" % (mode, paid, total))
    prices = [v["price"] for v in json.load(open(os.path.join(make_levels.ROOT, "content",
                                                             "vehicles.json")))["vehicles"]]
    print("prices %s, all %d" % (prices, sum(prices)))


if __name__ == "__main__":
    main()
