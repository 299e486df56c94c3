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

With --rank it composes nothing: every tuned level is measured as it stands (the bot's search
with all eight vehicles, then `skystunt --tolerance` on each winning run), and each mode's
levels are put in the order of their scores, the set piece (composed as 10) last; the levels
are written at their new places (the place's lesson and clock, rewards by the score's order:
"difficulty" 0..1 in tuning.json, "composedAs" the number a level was composed as), measured again there,
and those winning runs become the par replays. That score is how exact the runs must be:
per vehicle log2(65 / (changes still finishing + 1)) (a vehicle the bot could not finish
with counts as none finishing), averaged over the vehicles but the easiest and the hardest.

With --write it searches nothing: the levels of tuning.json are written again and their par
replays recorded again (after a change that keeps the runs but not the files' bytes).

Long: minutes per level. Run it in the background; --jobs sets how many levels at once
(default 4). Findings per seed are kept in $TMPDIR/skystunt-tune/ so a second run goes on where
the first stopped (delete the folder to start afresh).
"""
import hashlib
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
FIRST_TRIES = 2500  # the bot's cap with vehicle 1
OTHER_TRIES = 2000  # and with the others
CHANGES = 64        # the small changes `skystunt --tolerance` drives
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
    """Mean over the vehicles of log2 of the tries needed; a failed search counts double its cap.
    With the winning runs' tolerance measured, each vehicle adds how exact its run must be:
    log2((changes + 1) / (finishing changes + 1)), the most for a vehicle that did not finish."""
    total = 0.0
    for v in range(1, VEHICLES + 1):
        b = bots[str(v)]
        cap = FIRST_TRIES if v == 1 else OTHER_TRIES
        total += math.log2(max(1, b["tries"] if b["finished"] else 2 * cap))
        if "tolerance" in b:
            still = b["tolerance"] if b["finished"] else 0
            total += math.log2((CHANGES + 1) / (still + 1))
    return round(total / VEHICLES, 3)


def tolerance(binary, replay):
    """How many of the small changes to the bot's winning run in `replay` still finish; None when
    the run itself no longer ends as stored (a level changed under it)."""
    p = subprocess.run([binary, "--tolerance", replay], capture_output=True, text=True)
    m = re.search(r"(\d+) of (\d+) small changes still finish", p.stdout)
    return int(m.group(1)) if not p.returncode and m else None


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


def precision(b):
    """How exact the winning run must be, in bits: log2((changes + 1) / (still finishing + 1));
    a vehicle the bot did not finish with counts the most."""
    return math.log2((CHANGES + 1) / ((b.get("tolerance", 0) if b["finished"] else 0) + 1))


def rank_score(bots):
    """The difficulty a --rank orders by: the mean over the vehicles of precision(), leaving out
    the easiest and the hardest vehicle, so that one search stopped at its cap (or one lucky
    run) does not decide a level's place; two or more vehicles the bot cannot finish still
    weigh in full."""
    bits = sorted(precision(bots[str(v)]) for v in range(1, VEHICLES + 1))
    return round(sum(bits[1:-1]) / (VEHICLES - 2), 3)


def measure_level(args):
    """Every vehicle's winning run on the level as it stands (its par replay, else the bot's search
    with that vehicle) and each run's tolerance: (mode, n, {vehicle: finding}). Kept per file (by
    its bytes) in WORK/measure/, so a second run goes on where the first stopped."""
    binary, mode, n = args[:3]
    known = args[3] if len(args) > 3 else {}  # findings of the same track (a vehicle that failed)
    path = make_levels.path_of(mode, n)
    digest = hashlib.sha256(open(path, "rb").read()).hexdigest()[:12]
    folder = os.path.join(WORK, "measure", mode, "%02d-%s" % (n, digest))
    os.makedirs(folder, exist_ok=True)
    bots = {}
    for v in range(1, VEHICLES + 1):
        found = os.path.join(folder, "v%d.json" % v)
        if os.path.exists(found):
            bots[str(v)] = json.load(open(found))
            continue
        record = os.path.join(folder, "v%d.replay" % v)
        par = path[: -len(".level.json")] + (".replay" if v == 1 else ".v%d.replay" % v)
        b = None
        if os.path.exists(par):
            shutil.copyfile(par, record)
            still = tolerance(binary, record)
            if still is not None:
                b = {"finished": True, "par": True, "tolerance": still}
        if b is None and str(v) in known and not known[str(v)]["finished"]:
            b = dict(known[str(v)])
        if b is None:
            ok, tries, t, deaths = bot(binary, path, v, FIRST_TRIES if v == 1 else OTHER_TRIES,
                                       record)
            b = {"finished": ok, "tries": tries}
            if ok:
                b["tolerance"] = tolerance(binary, record)
                b["finished"] = b["tolerance"] is not None
        with open(found + ".tmp", "w") as f:
            json.dump(b, f, indent=1)
        os.replace(found + ".tmp", found)
        bots[str(v)] = b
    print("%s/%02d measured: score %.2f" % (mode, n, rank_score(bots)), flush=True)
    return mode, n, bots, folder


def replay_again(args):
    """The bot's run `old` driven on the level at `path` and kept as its par (a fresh search
    only when it no longer finishes there): (finished, time, needs)."""
    binary, path, v, old, record = args
    env = dict(os.environ, SKYSTUNT_BOT_TRIES=str(FIRST_TRIES if v == 1 else OTHER_TRIES))
    p = subprocess.run([binary, "--bot", path, "--vehicle", str(v), "--from", old, "--record", record],
                       capture_output=True, text=True, env=env)
    out = p.stdout + p.stderr
    f = re.search(r"bot on \S+: finished in ([\d.]+) s", out)
    w = re.search(r"without the brake (still finishes|does not finish), without tilt (still finishes|does not finish)", out)
    needs = {"brake": w.group(1) == "does not finish", "tilt": w.group(2) == "does not finish"} if w else {}
    return (not p.returncode and bool(f)), (float(f.group(1)) if f else None), needs


# The lessons about a piece (by the number whose text they are, in LevelGenerator.cpp) and how
# to tell a level that has it; the other lessons are about the mode and stay at their places.
PIECE_LESSONS = {
    ("island", 5): lambda d: any("bridge" in p for p in d["track"]),
    ("desert", 5): lambda d: any(v.get("tag") in ("Hurdle", "FlipHurdle") for v in d.get("volumes", [])),
    ("mountain", 6): lambda d: any("ramp" in p and p.get("rise", 0) >= 4 for p in d["track"]),
}


def lessons(binary, mode, placed):
    """{place: the lesson number it shows (0: none)}: each mode lesson at its own place, each
    piece lesson at the first place whose level has that piece and no lesson yet."""
    here = sorted(place for (m, place) in placed if m == mode)
    entry = {place: placed[(mode, place)][0] for place in here}

    def text_of(place, lesson):
        e = entry[place]
        return make_levels.generate(binary, mode, e["composedAs"], e["seed"], place=place,
                                    lesson=lesson)

    out = {p: p if (mode, p) not in PIECE_LESSONS and '"instruction"' in text_of(p, p) else 0
           for p in here}
    for (m, number), has in sorted(PIECE_LESSONS.items()):
        if m != mode:
            continue
        for p in here:
            if not entry[p].get("hand") and not out[p] and has(json.loads(text_of(p, 0))):
                out[p] = number
                break
    return out


def rank(binary, jobs):
    """--rank: every tuned level measured as it stands, each mode's levels put in the order of
    their scores (the set piece, composed as 10, stays last), written at their new places with
    rewards by their order, every winning run driven again there as its par, and measured again."""
    tuning = json.load(open(make_levels.TUNING))
    levels = make_levels.LEVELS
    with multiprocessing.Pool(jobs) as pool:
        measured = pool.map(measure_level, [(binary, m, n) for m, n in levels], chunksize=1)
    runs = {(m, n): (bots, folder) for m, n, bots, folder in measured}
    placed = {}
    for mode in make_levels.MODES:
        here = [n for m, n in levels if m == mode]
        if not here:
            continue
        entry = {n: tuning["%s/%02d" % (mode, n)] for n in here}
        composed = {n: entry[n].get("composedAs", n) for n in here}
        scores = {n: rank_score(runs[(mode, n)][0]) for n in here}
        # A level finished by hand keeps its place and its file.
        fixed = {n for n in here if entry[n].get("hand")}
        last = [n for n in here if composed[n] == 10]
        rest = sorted((n for n in here if composed[n] != 10), key=lambda n: (scores[n], composed[n]))
        if last and rest and scores[last[0]] < max(scores[n] for n in rest):
            print("%s: the set piece (%.2f) is not the hardest (%.2f)"
                  % (mode, scores[last[0]], max(scores[n] for n in rest)), flush=True)
        # The rewards follow the score's order in the mode: the easiest pays the mode's least,
        # its hardest the most, evenly between (the score's own spread is uneven: a set piece
        # few vehicles finish stands far above the rest).
        order = rest + last
        for index, (place, n) in enumerate(zip(sorted(here), order)):
            assert n not in fixed or place == n, "%s/%02d is finished by hand" % (mode, n)
            e = dict(entry[n])
            e["composedAs"] = composed[n]
            e["difficulty"] = round(index / max(1, len(order) - 1), 3)
            placed[(mode, place)] = (e, n)
    for mode in make_levels.MODES:
        for place, lesson in lessons(binary, mode, placed).items():
            placed[(mode, place)][0]["lesson"] = lesson
    work = []
    for (mode, place), (e, n) in sorted(placed.items()):
        if e.get("hand"):
            path = make_levels.path_of(mode, place)
        else:
            text = make_levels.generate(binary, mode, e["composedAs"], e["seed"], par=e["time"],
                                        place=place, difficulty=e["difficulty"], lesson=e["lesson"])
            path = make_levels.write(mode, place, text)
        stem = path[: -len(".level.json")]
        bots, folder = runs[(mode, n)]
        for v in range(1, VEHICLES + 1):
            target = stem + (".replay" if v == 1 else ".v%d.replay" % v)
            if os.path.exists(target):
                os.remove(target)
            if bots[str(v)]["finished"]:
                work.append((binary, path, v, os.path.join(folder, "v%d.replay" % v), target))
    with multiprocessing.Pool(jobs) as pool:
        again = pool.map(replay_again, work, chunksize=1)
    pars, needs = {}, {}
    for (_, path, v, _, _), (ok, t, need) in zip(work, again):
        key = os.path.relpath(path, os.path.join(make_levels.ROOT, "content", "levels"))[: -len(".level.json")]
        if ok:
            pars.setdefault(key, {})[str(v)] = t
            if v == 1:
                needs[key] = need
        else:
            print("%s: vehicle %d no longer finishes" % (key, v), flush=True)
    with multiprocessing.Pool(jobs) as pool:
        final = pool.map(measure_level, [(binary, m, n, runs[(m, placed[(m, n)][1])][0])
                                         for m, n in sorted(placed)], chunksize=1)
    for mode, n, bots, _ in final:
        key = "%s/%02d" % (mode, n)
        e = placed[(mode, n)][0]
        others = sum(bots[str(v)]["finished"] for v in range(2, VEHICLES + 1))
        e.update({"pars": pars.get(key, {}), "needs": needs.get(key, {}), "score": rank_score(bots),
                  "tolerance": {v: b.get("tolerance", 0) for v, b in bots.items() if b["finished"]},
                  "allRules": bool(bots["1"]["finished"] and others >= 3 and e.get("held", 0) <= HELD_FINISHES)})
        tuning[key] = e
    with open(make_levels.TUNING, "w") as out:
        json.dump(tuning, out, indent=1, sort_keys=True)
    for mode in make_levels.MODES:
        row = ["%5.2f" % tuning["%s/%02d" % (m, n)]["score"] for m, n in sorted(placed) if m == mode]
        print("%-10s %s" % (mode, " ".join(row)), flush=True)


def main(argv):
    binary = os.path.abspath(argv[1])
    rest = argv[2:]
    jobs = 4
    if "--jobs" in rest:
        i = rest.index("--jobs")
        jobs = int(rest[i + 1])
        del rest[i:i + 2]
    os.chdir(make_levels.ROOT)  # the bot finds the levels and content from the repository
    if "--rank" in rest:
        return rank(binary, jobs)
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
