#!/usr/bin/env python3
"""Writes the generated level files (every level named in tuning.json but those finished by
hand: island 03-09, desert, mountain, impossible 01-09) into content/levels/<mode>/<NN>.level.json. The game composes them (`skystunt --generate
MODE:NN --seed N --par SECONDS`: the modes and their pools of sections in
game/track/LevelGenerator.cpp, the sections and the scenery in LevelComposer.cpp); this tool only hands it each level's seed, par time, place and difficulty from tuning.json.
Island 01 and 02 are written by hand and left alone.
    python3 tools/levels/make_levels.py [BUILD/app/skystunt] [--out DIR] [mode/NN ...]
(--out writes the same files below DIR instead of the repository, for checks).
Check every level after a change with  BUILD/app/skystunt --check-levels
"""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BINARY = os.path.join(ROOT, "build", "release", "app", "skystunt")

# The seed of each level (found by the tuner) and the bot's time on it, which sets the countdown.
TUNING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tuning.json")
# A level may stand at another place than the number it was composed as (the tuner orders each
# mode by measured difficulty): "composedAs" is that number, "difficulty" (0..1) sets its rewards.
# A "hand" level (each mode's 10, its set piece) was composed from its seed and then finished by
# hand: the tools measure it but never write it.
SEEDS, PAR, COMPOSED, DIFFICULTY, LESSON, HAND = {}, {}, {}, {}, {}, set()
if os.path.exists(TUNING):
    for key, entry in json.load(open(TUNING)).items():
        m, n = key.split("/")
        if entry.get("hand"):
            HAND.add((m, int(n)))
        SEEDS[(m, int(n))] = entry["seed"]
        PAR[(m, int(n))] = entry["time"]
        COMPOSED[(m, int(n))] = entry.get("composedAs", int(n))
        if "difficulty" in entry:
            DIFFICULTY[(m, int(n))] = entry["difficulty"]
        if "lesson" in entry:
            LESSON[(m, int(n))] = entry["lesson"]

# Every generated level is one tuned in tuning.json (the hand-written lessons are not there).
LEVELS = sorted(SEEDS)
MODES = ["island", "desert", "mountain", "impossible"]  # in the order they are played


def generate(binary, mode, n, seed, par=None, countdown=True, place=None, difficulty=None,
             lesson=None):
    """The level file's text, as the game composes it: level `n` of the mode, standing at
    `place` (default n) with rewards set by `difficulty` (default: by its place) and the
    lesson text of level `lesson` (0: none; default: its place's)."""
    cmd = [binary, "--generate", "%s:%02d" % (mode, n), "--seed", str(seed)]
    if par is not None:
        cmd += ["--par", repr(float(par))]
    if place is not None and place != n:
        cmd += ["--place", str(place)]
    if difficulty is not None:
        cmd += ["--difficulty", repr(float(difficulty))]
    if lesson is not None:
        cmd += ["--lesson", str(lesson)]
    if not countdown:
        cmd += ["--no-countdown"]
    p = subprocess.run(cmd, capture_output=True, text=True)
    if p.returncode:
        raise SystemExit("%s failed: %s" % (" ".join(cmd), p.stderr.strip()))
    return p.stdout


def path_of(mode, n, root=ROOT):
    return os.path.join(root, "content", "levels", mode, "%02d.level.json" % n)


def write(mode, n, text, root=ROOT):
    """Writes the file whole (a temporary beside it, then renamed): never half a level."""
    path = path_of(mode, n, root)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)
    return path


def build(binary, mode, n):
    return generate(binary, mode, COMPOSED.get((mode, n), n), SEEDS.get((mode, n), 1),
                    PAR.get((mode, n)), place=n, difficulty=DIFFICULTY.get((mode, n)),
                    lesson=LESSON.get((mode, n)))


def main(argv):
    binary = DEFAULT_BINARY
    if argv and os.path.isfile(argv[0]):
        binary = argv.pop(0)
    root = ROOT
    if "--out" in argv:
        at = argv.index("--out")
        if at + 1 >= len(argv):
            raise SystemExit("--out needs a folder")
        root = argv[at + 1]
        del argv[at:at + 2]
    only = argv
    for mode, n in LEVELS:
        if (only and "%s/%02d" % (mode, n) not in only) or (mode, n) in HAND:
            continue
        print("wrote", write(mode, n, build(binary, mode, n), root))


if __name__ == "__main__":
    main(sys.argv[1:])
