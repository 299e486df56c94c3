#!/usr/bin/env python3
"""Runs every content generator into a scratch folder and compares what it writes with the
files in the repository: a generated file edited by hand, or a generator changed without
running it, is drift, and this names each file that differs. Exit 0 when all match.
    python3 tools/check_generated.py [BUILD/app/skystunt]      (the suite runs it)
The program is the one the level generator runs (default build/release/app/skystunt).
To add a generator: give it `--out DIR` (write below DIR instead of the repository) and add a
line to GENERATORS.
"""
import difflib
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# name: the command (run from the repository), "{out}" standing for the scratch folder and
# "{skystunt}" for the program.
GENERATORS = [
    ("vehicles", [sys.executable, "tools/vehicles/make_vehicles.py", "--out", "{out}"]),
    ("menu scenes", [sys.executable, "tools/menus/make_menu_scenes.py", "--out", "{out}"]),
    ("gameplay scene", [sys.executable, "tools/make_gameplay_scene.py", "--out", "{out}"]),
    ("levels", [sys.executable, "tools/levels/make_levels.py", "{skystunt}", "--out", "{out}"]),
]


def first_difference(made, kept, name):
    with open(made, encoding="utf-8", errors="replace") as a, open(kept, encoding="utf-8", errors="replace") as b:
        lines = list(difflib.unified_diff(b.read().splitlines(), a.read().splitlines(),
                                          "committed " + name, "generated " + name, n=1, lineterm=""))
    return "\n".join("    " + line for line in lines[:12])


def check(name, command, scratch, skystunt):
    out = os.path.join(scratch, name.replace(" ", "_"))
    os.makedirs(out)
    run = subprocess.run([part.replace("{out}", out).replace("{skystunt}", skystunt) for part in command], cwd=ROOT,
                         capture_output=True, text=True)
    if run.returncode != 0:
        return ["%s: the generator failed (exit %d):\n%s" % (name, run.returncode, run.stderr.strip())]
    faults, count = [], 0
    for folder, _, files in os.walk(out):
        for f in sorted(files):
            made = os.path.join(folder, f)
            rel = os.path.relpath(made, out)
            kept = os.path.join(ROOT, rel)
            count += 1
            if not os.path.exists(kept):
                faults.append("%s: writes %s, which is not in the repository" % (name, rel))
            elif open(made, "rb").read() != open(kept, "rb").read():
                faults.append("%s: %s differs from what the generator writes (edited by hand, or the "
                              "generator changed without being run):\n%s" % (name, rel, first_difference(made, kept, rel)))
    if count == 0:
        faults.append("%s: the generator wrote nothing below --out" % name)
    print("%-15s %d files %s" % (name, count, "match" if not faults else "DIFFER"))
    return faults


def main():
    skystunt = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else \
        os.path.join(ROOT, "build", "release", "app", "skystunt")
    if not os.path.isfile(skystunt):
        print("FAIL no program at %s (give the built skystunt)" % skystunt)
        return 1
    faults = []
    with tempfile.TemporaryDirectory(prefix="skystunt-generated-") as scratch:
        for name, command in GENERATORS:
            faults += check(name, command, scratch, skystunt)
    for f in faults:
        print("FAIL " + f)
    if faults:
        print("Run the generator named and commit what it writes; change the generator, not its files.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
