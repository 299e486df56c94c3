"""The content's own lists, for the tools: the modes (content/modes.json), each mode's levels
(its numbered files, counted) and the vehicles (content/vehicles.json). The game reads the
same files, so no tool keeps a copy of them.
    import catalogue  (from tools/, or with tools/ on sys.path)
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _read(name):
    with open(os.path.join(ROOT, "content", name)) as f:
        return json.load(f)


def modes():
    """The modes in menu order: dicts with name, title, card and levels colours, lockHint."""
    return _read("modes.json")["modes"]


def mode_names():
    return [m["name"] for m in modes()]


def level_count(mode, root=ROOT):
    """The mode's levels are its numbered files, 01 up without a gap."""
    n = 0
    while os.path.exists(os.path.join(root, "content", "levels", mode, "%02d.level.json" % (n + 1))):
        n += 1
    return n


def level_names():
    """Every level of every mode, "island/01" first."""
    return ["%s/%02d" % (m, j) for m in mode_names() for j in range(1, level_count(m) + 1)]


def vehicles():
    """The vehicle catalogue in order (index = GameManager.selectedPlayer)."""
    return _read("vehicles.json")["vehicles"]
