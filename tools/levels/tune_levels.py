#!/usr/bin/env python3
"""Tunes the generated levels by skill, not by the gas pedal, and writes them with the bot's
par replays:  python3 tools/levels/tune_levels.py BUILD/app/skystunt [mode/NN ...] [--jobs N]

For each level (every one but the two hand-written island lessons) it composes seeds one by
one (`skystunt --generate`, no clock) and keeps a seed only when
  - holding Up alone, Up + E or Up + Q from the start finishes it with none of the three for
    vehicle 1, and with at most three of the 24 runs of all eight vehicles;
  - the bot, searching with tilt and brake, finishes it with vehicle 1 and with at least three
    other vehicles within the level's chances.
Every kept seed gets a difficulty score from the bot's own search: the mean over the eight
vehicles of log2 of the tries its search needed (a vehicle it could not finish with counts as
twice its cap). Of the kept seeds of each level, one per level is chosen so that the score
rises through each mode (each mode's 10 its hardest; the choice with the fewest falls when
no rising one exists). A level with no seed passing every rule takes the one that came
nearest (tuning.json says so: "allRules" false). The chosen levels are written with their clock (from vehicle 1's par)
and the bot's par replay for every vehicle that finishes (<NN>.replay, <NN>.v<k>.replay);
tuning.json keeps the seeds, pars and scores, and whether vehicle 1's winning run still
finishes with its brake or its tilt taken out.

With --write it searches nothing: the levels of tuning.json are written again and their par
replays recorded again (after a change that keeps the runs but not the files' bytes).

Long: minutes per level. Run it in the background; --jobs sets how many levels at once
(default 4). Findings per seed are kept in $TMPDIR/skystunt-tune/ so a second run goes on where
the first stopped (delete the folder to start afresh).
"""
import json
import math
import multiprocessing
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import drive_level  # noqa: E402
import make_levels  # noqa: E402

VEHICLES = len(drive_level.VEHICLE_NAMES)
WORK = os.path.join(os.environ.get("TMPDIR", "/tmp"), "skystunt-tune")
MAX_SEEDS = 5      # seeds tried per level
KEEP = 1           # kept seeds per level to choose from
FIRST_TRIES = 1000  # the bot's cap with vehicle 1
OTHER_TRIES = 450   # and with the others
HELD_FINISHES = 3  # of the 24 held-key runs of a level at most this many may finish
HELD = [("Up", []), ("Up+E", [(0, 10000, "e")]), ("Up+Q", [(0, 10000, "q")])]


def held_runs(binary, path, stop_early=True):
    """Holds the keys from the start with every vehicle: {(vehicle, keys): result}."""
    out = {}
    finishes = 0
    for v in range(1, VEHICLES + 1):
        for name, tilts in HELD:
            r = drive_level.run(binary, path, v, 90, tilts)
            out[(v, name)] = r
            finishes += r["finished"]
            if stop_early and (finishes > HELD_FINISHES or (v == 1 and r["finished"])):
                return out, False
    return out, finishes <= HELD_FINISHES and not any(out[(1, k)]["finished"] for k, _ in HELD)


def bot(binary, path, vehicle, tries, record, needs=None):
    """The bot's search on `path` with `vehicle`: (finished, tries, time, deaths). With a dict
    `needs`, also whether its winning run still finishes without the brake and without tilt."""
    env = dict(os.environ, SKYSTUNT_BOT_TRIES=str(tries))
    p = subprocess.run([binary, "--bot", path, "--vehicle", str(vehicle), "--record", record],
                       capture_output=True, text=True, env=env)
    out = p.stdout + p.stderr
    m = re.search(r"bot: (\d+) tries", out)
    used = int(m.group(1)) if m else tries
    f = re.search(r"bot on \S+: finished in ([\d.]+) s, (\d+) death", out)
    if p.returncode or not f:
        return False, used, None, None
    w = re.search(r"without the brake (still finishes|does not finish), without tilt (still finishes|does not finish)", out)
    if needs is not None and w:
        needs["brake"] = w.group(1) == "does not finish"
        needs["tilt"] = w.group(2) == "does not finish"
    return True, used, float(f.group(1)), int(f.group(2))


def score_of(bots):
    """Mean over the vehicles of log2 of the tries needed; a failed search counts double its cap."""
    total = 0.0
    for v in range(1, VEHICLES + 1):
        b = bots[str(v)]
        cap = FIRST_TRIES if v == 1 else OTHER_TRIES
        total += math.log2(max(1, b["tries"] if b["finished"] else 2 * cap))
    return round(total / VEHICLES, 3)


def try_seed(binary, mode, n, seed):
    """Composes one seed in a scratch folder and judges it; the finding is kept on disk."""
    key = "%s/%02d" % (mode, n)
    folder = os.path.join(WORK, mode, "%02d-%d" % (n, seed))
    found = os.path.join(folder, "finding.json")
    if os.path.exists(found):
        return json.load(open(found))
    os.makedirs(os.path.join(folder, mode), exist_ok=True)
    path = os.path.join(folder, mode, "%02d.level.json" % n)
    text = make_levels.generate(binary, mode, n, seed, countdown=False)
    with open(path, "w") as f:
        f.write(text)
    finding = {"level": key, "seed": seed, "kept": False}
    held, ok = held_runs(binary, path)
    finding["held"] = sum(r["finished"] for r in held.values())
    if ok:
        bots = {}
        first = bot(binary, path, 1, FIRST_TRIES, os.path.join(folder, "v1.replay"))
        bots["1"] = dict(zip(["finished", "tries", "time", "deaths"], first))
        if first[0]:
            for v in range(2, VEHICLES + 1):
                b = bot(binary, path, v, OTHER_TRIES, os.path.join(folder, "v%d.replay" % v))
                bots[str(v)] = dict(zip(["finished", "tries", "time", "deaths"], b))
            others = sum(bots[str(v)]["finished"] for v in range(2, VEHICLES + 1))
            finding["bots"] = bots
            finding["others"] = others
            if others >= 3:
                finding["kept"] = True
                finding["score"] = score_of(bots)
                finding["time"] = first[2]
    with open(found, "w") as f:
        json.dump(finding, f, indent=1)
    return finding


def fallback(findings):
    """With no seed kept, the one that came nearest: the bot finishing with vehicle 1 and the
    most others, then the fewest held-key finishes. None when the bot finished none."""
    near = [f for f in findings if f.get("bots", {}).get("1", {}).get("finished")]
    if not near:
        return None
    f = dict(min(near, key=lambda f: (-f.get("others", 0), f["held"])))
    f["score"] = score_of(f["bots"])
    f["time"] = f["bots"]["1"]["time"]
    f["fallback"] = True
    return f


def tune_level(args):
    binary, mode, n = args
    kept, tried = [], []
    for seed in range(1, MAX_SEEDS + 1):
        f = try_seed(binary, mode, n, seed)
        tried.append(f)
        print("%s/%02d seed %d: %s" % (mode, n, seed, "kept, score %.2f" % f["score"] if f["kept"] else
                                       "held keys finish %d" % f["held"] if "bots" not in f else
                                       "bot: vehicle 1 %s, %d others" % (f["bots"]["1"]["finished"], f.get("others", 0))),
              flush=True)
        if f["kept"]:
            kept.append(f)
            if len(kept) >= KEEP:
                break
    # Seeds kept by an earlier run (with more to choose from) count too.
    for seed in range(1, MAX_SEEDS + 1):
        found = os.path.join(WORK, mode, "%02d-%d" % (n, seed), "finding.json")
        if os.path.exists(found) and all(f["seed"] != seed for f in kept):
            f = json.load(open(found))
            if f["kept"]:
                kept.append(f)
    if not kept and fallback(tried):
        kept = [fallback(tried)]
        print("%s/%02d: no seed passed every rule; seed %d comes nearest" % (mode, n, kept[0]["seed"]), flush=True)
    return (mode, n, kept)


def choose(candidates):
    """One candidate per level (in level order) with the score rising as far as it can: the
    fewest falls, then the highest last score. `candidates` is a list of lists."""
    best = {}  # index of candidate at this level -> (falls, path)
    for i, options in enumerate(candidates):
        nxt = {}
        for j, c in enumerate(options):
            if i == 0:
                nxt[j] = (0, [c])
                continue
            pick = None
            for falls, path in best.values():
                f = falls + (c["score"] <= path[-1]["score"])
                if pick is None or f < pick[0]:
                    pick = (f, path + [c])
            if pick:
                nxt[j] = pick
        best = nxt if nxt else best
    if not best:
        return []
    return min(best.values(), key=lambda fp: (fp[0], -fp[1][-1]["score"]))[1]


def finish_level(args):
    """Writes the chosen level with its clock and records the bot's par replays on that file."""
    binary, mode, n, finding = args
    text = make_levels.generate(binary, mode, n, finding["seed"], par=finding["time"])
    path = make_levels.write(mode, n, text)
    stem = path[: -len(".level.json")]
    for old in [stem + ".replay"] + [stem + ".v%d.replay" % v for v in range(2, VEHICLES + 1)]:
        if os.path.exists(old):
            os.remove(old)
    pars, needs = {}, {}
    for v in range(1, VEHICLES + 1):
        if not finding["bots"][str(v)]["finished"]:
            continue
        record = stem + (".replay" if v == 1 else ".v%d.replay" % v)
        ok, tries, t, deaths = bot(binary, path, v, FIRST_TRIES, record, needs if v == 1 else None)
        if ok:
            pars[str(v)] = t
    print("%s/%02d: written, pars %s, vehicle 1 needs %s" % (mode, n, pars, needs), flush=True)
    return mode, n, pars, needs


def write_tuned(binary, levels, jobs):
    """--write: no search; the levels of tuning.json written again with their par replays (after
    a change that keeps the runs but not the files' bytes, a vehicle file or the level format)."""
    tuning = json.load(open(make_levels.TUNING))
    work = []
    for m, n in levels:
        t = tuning.get("%s/%02d" % (m, n))
        if not t:
            continue
        bots = {str(v): {"finished": str(v) in t.get("pars", {})} for v in range(1, VEHICLES + 1)}
        work.append((binary, m, n, {"seed": t["seed"], "time": t["time"], "bots": bots}))
    with multiprocessing.Pool(jobs) as pool:
        written = pool.map(finish_level, work, chunksize=1)
    for m, n, pars, needs in written:
        t = tuning["%s/%02d" % (m, n)]
        t["pars"], t["needs"] = pars, needs
    with open(make_levels.TUNING, "w") as out:
        json.dump(tuning, out, indent=1, sort_keys=True)


def main(argv):
    binary = argv[1]
    rest = argv[2:]
    jobs = 4
    if "--jobs" in rest:
        i = rest.index("--jobs")
        jobs = int(rest[i + 1])
        del rest[i:i + 2]
    rewrite = "--write" in rest
    if rewrite:
        rest.remove("--write")
    only = set(rest)
    levels = [(m, n) for (m, n) in make_levels.LEVELS if not only or "%s/%02d" % (m, n) in only]
    if rewrite:
        return write_tuned(binary, levels, jobs)
    with multiprocessing.Pool(jobs) as pool:
        results = pool.map(tune_level, [(binary, m, n) for m, n in levels], chunksize=1)
    kept = {(m, n): k for m, n, k in results}
    tuning = json.load(open(make_levels.TUNING)) if os.path.exists(make_levels.TUNING) else {}
    chosen = []
    for mode in make_levels.MODES:
        numbers = [n for (m, n) in make_levels.LEVELS if m == mode and kept.get((m, n))]
        picks = choose([kept[(mode, n)] for n in numbers])
        for n, f in zip(numbers, picks):
            chosen.append((mode, n, f))
        for (m, n) in make_levels.LEVELS:
            if m == mode and (m, n) in kept and not kept[(m, n)]:
                print("%s/%02d: no seed kept" % (m, n), flush=True)
    with multiprocessing.Pool(jobs) as pool:
        written = pool.map(finish_level, [(binary, m, n, f) for m, n, f in chosen], chunksize=1)
    pars = {(m, n): p for m, n, p, _ in written}
    needs = {(m, n): w for m, n, _, w in written}
    for mode, n, f in chosen:
        tuning["%s/%02d" % (mode, n)] = {"seed": f["seed"], "time": f["time"], "score": f["score"],
                                         "held": f["held"], "pars": pars[(mode, n)],
                                         "needs": needs[(mode, n)], "allRules": not f.get("fallback")}
    with open(make_levels.TUNING, "w") as out:
        json.dump(tuning, out, indent=1, sort_keys=True)
    if os.environ.get("TUNE_KEEP_WORK") is None and not only:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv)
