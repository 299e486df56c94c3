#!/usr/bin/env python3
"""Writes the level files of the four modes (island 03-10, desert, mountain, impossible 01-10)
into content/levels/<mode>/<NN>.level.json from the recipes below: each level is a run of
track sections (jumps, loose bridges, lifts, see-saws, hurdles, countdowns) plus its mode's
scenery. Island 01 and 02 are written by hand and left alone. `--out DIR` writes below DIR
instead of the repository (the suite checks that the files match). Check every level after a
change with  python3 tools/drive_level.py BUILD/app/skystunt all
"""
import json
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Level:
    def __init__(self, theme, win, lose, chances, instruction=None, countdown=None, seed=1):
        self.theme = theme
        self.level = {"winReward": win, "loseReward": lose, "survivalChances": chances, "spawn": {"at": 6}}
        if countdown:
            self.level["countdown"] = {"seconds": countdown[0], "reward": countdown[1],
                                       "failOnTimeUp": countdown[2] if len(countdown) > 2 else False}
        if instruction:
            self.level["instruction"] = instruction
        self.track, self.volumes, self.zones, self.props = [], [], [], []
        self.n = 0
        self.z = 0.0
        self.y = 0.0
        self.rnd = random.Random(seed)

    def name(self, base):
        self.n += 1
        return "%s%d" % (base, self.n)

    def piece(self, kind, length, name=None, **kw):
        p = {kind: length}
        if name:
            p["name"] = name
        p.update(kw)
        self.track.append(p)
        self.z += length
        if kind != "hill":
            self.y += kw.get("rise", 1.5 if kind == "kicker" else 0)
        return name

    # ---- sections
    def flat(self, length, name=None):
        return self.piece("flat", length, name or self.name("f"))

    def ramp(self, length, rise):
        return self.piece("ramp", length, self.name("r"), rise=rise)

    def hill(self, length, rise, count=8, runout=20):
        """A hump; the flat after it lets the vehicle settle before whatever comes next."""
        h = self.piece("hill", length, self.name("h"), rise=rise, count=count)
        if runout:
            self.flat(runout)
        return h

    def steps(self, length, rise, count=4):
        return self.piece("steps", length, self.name("s"), rise=rise, count=count)

    def jump(self, kick=6, lip=1.2, gap=10, drop=-1.2, land=24, cam=False, appear=False, slope=(12, -1.5)):
        """A kicker, a gap and a landing that starts on a downslope; the landing may appear
        only once the vehicle flies."""
        k = self.piece("kicker", kick, self.name("k"), rise=lip)
        if cam:
            self.zones.append({"kind": "camAngle", "at": k, "offset": -8,
                               "camera": {"distance": 8, "height": 3, "angle": 8}})
        self.piece("gap", gap, None, rise=drop)
        landing = self.piece("ramp", slope[0], self.name("l"), rise=slope[1]) if slope else self.flat(land)
        if slope:
            self.flat(land)
        if appear:
            self.zones.append({"kind": "appear", "at": k, "offset": 1, "actionTime": 0.04, "pieces": landing})
        return landing

    def hurdle_jump(self, lip=1.4, land=30, at=4, size=None):
        """A kicker that throws the vehicle over a red bar standing just past its lip."""
        self.piece("kicker", 6, self.name("k"), rise=lip)
        self.piece("ramp", 8, self.name("l"), rise=-lip)
        f = self.flat(land)
        v = {"tag": "Hurdle", "at": f, "offset": at - 8}
        if size:
            v["size"] = size
        self.volumes.append(v)
        return f

    def checkpoint(self, length=30):
        f = self.flat(length)
        self.zones.append({"kind": "checkPoint", "at": f, "offset": 6})
        return f

    def boost(self, length=24):
        f = self.flat(length)
        self.volumes.append({"tag": "Boost", "at": f, "offset": length / 2})
        return f

    def loose_bridge(self, length=30, count=12, action=0.16):
        """A bridge that blows up block by block behind the vehicle."""
        b = self.piece("bridge", length, self.name("b"), count=count)
        self.zones.append({"kind": "blast", "at": b, "offset": -2, "actionTime": action, "pieces": b,
                           "camera": {"distance": 6, "height": 2}})
        return b

    def lift(self, length=14, depth=-8, lead=16, time=0.9):
        """A piece that rises into place as the vehicle comes."""
        before = self.flat(lead)
        f = self.flat(length)
        self.zones.append({"kind": "move", "at": before, "offset": 0, "actionTime": 0.1, "pieces": f,
                           "motion": {"from": [0, depth, 0], "time": time, "ease": "easeOutBack"}})
        return f

    def seesaw(self, length=16, angle=10, period=1.6, lead=12):
        """A piece that rocks up and down about its middle once the vehicle is near."""
        before = self.flat(lead)
        f = self.flat(length)
        self.zones.append({"kind": "rotate", "at": before, "offset": 0, "pieces": f,
                           "motion": {"rotate": [angle, 0, 0], "time": period, "loop": "pingPong"}})
        return f

    def moving_hurdle(self, kick=6, lip=1.4, gap=14, drop=-1.4, period=1.4, phase_from=-5.0, land=26):
        """A jump with a red bar rising and sinking in the gap on its own clock: the vehicle
        must fly past while it is low."""
        k = self.piece("kicker", kick, self.name("k"), rise=lip)
        self.piece("gap", gap, None, rise=drop)
        self.volumes.append({"tag": "Hurdle", "at": k + ".end", "offset": gap / 2, "y": self.y - 2,
                             "size": [6, 2.4, 0.6],
                             "motion": {"from": [0, phase_from, 0], "to": [0, 0, 0], "time": period,
                                        "loop": "pingPong"}})
        self.piece("ramp", 12, self.name("l"), rise=-1.5)
        return self.flat(land)

    def flip_gap(self, kick=6, lip=1.4, gap=14, drop=-1.5, land=24):
        """A flip hurdle lying in a gap: it stands up as the vehicle flies over."""
        k = self.piece("kicker", kick, self.name("k"), rise=lip)
        self.piece("gap", gap, None, rise=drop)
        self.volumes.append({"tag": "FlipHurdle", "at": k + ".end", "offset": gap / 2, "y": self.y - 3.2})
        self.piece("ramp", 12, self.name("l"), rise=-1.5)
        return self.flat(land)

    def crates(self, length=30, count=4, mass=12):
        f = self.flat(length)
        nm = self.name("crates")
        self.props.append({"name": nm, "at": f, "offset": length * 0.4, "every": 3, "repeat": count, "x": -2.6,
                           "up": 7, "size": [1.4, 1.4, 1.4], "look": "wood", "physics": {"mass": mass}})
        self.zones.append({"kind": "physics", "at": f, "offset": -6, "actionTime": 0.12, "pieces": nm})
        return f

    def tunnel(self, length=24):
        """A roof over the track that turns to glass while the vehicle is under it."""
        f = self.flat(length)
        nm = self.name("roof")
        self.props.append({"name": nm, "at": f, "offset": length / 2, "up": 4.2, "size": [7, 0.6, length],
                           "look": "prop", "collider": False})
        self.zones.append({"kind": "transparent", "at": f, "offset": 0, "size": [10, 8, length], "pieces": nm})
        return f

    def finish(self, length=40):
        f = self.flat(length, "finish")
        self.volumes.append({"tag": "ExitTrigger", "at": "finish", "offset": 4})
        self.volumes.append({"tag": "Confetti", "at": "finish.end", "offset": -8})
        return f

    # ---- scenery (behind the track, no colliders)
    def scenery(self):
        r = self.rnd
        L = self.z
        if self.theme == "island":
            self.props.append({"kind": "water"})
            for z in range(20, int(L), 70):
                self.props.append({"at": z, "x": -14 - r.random() * 8, "y": -11, "size": [16, 5, 30 + r.random() * 20],
                                   "look": "grass", "collider": False})
                self.props.append({"at": z + 4, "x": -13, "y": -5.5, "size": [0.8, 7, 0.8], "look": "wood", "collider": False})
                self.props.append({"at": z + 4, "x": -13, "y": -1.6, "size": [4.5, 1.2, 4.5], "mesh": "sphere",
                                   "look": "pole", "color": [0.2, 0.6, 0.25], "collider": False})
            for z in range(60, int(L), 160):
                self.props.append({"kind": "boatLoop", "at": z, "x": -30, "y": -10.6,
                                   "waypoints": [[0, 0, -30], [-15, 0, 0], [0, 0, 30], [15, 0, 0]]})
        elif self.theme == "desert":
            self.props.append({"kind": "water"})
            for z in range(0, int(L) + 60, 45):
                h = 6 + r.random() * 8
                self.props.append({"at": z, "x": -30 - r.random() * 20, "y": -12, "size": [40, h, 50], "mesh": "sphere",
                                   "look": "pole", "color": [0.93, 0.75, 0.47], "collider": False})
            for z in range(30, int(L), 55):
                self.props.append({"at": z, "x": -12 - r.random() * 6, "y": -10, "size": [4, 3 + r.random() * 4, 5],
                                   "mesh": "sphere", "look": "rock", "collider": False})
                self.props.append({"at": z + 12, "x": -10, "y": -8, "size": [0.8, 5, 0.8], "mesh": "cylinder",
                                   "look": "pole", "color": [0.3, 0.6, 0.3], "collider": False})
        elif self.theme == "mountain":
            self.props.append({"at": L / 2, "x": 0, "y": self.low() - 11, "size": [400, 1, L + 200],
                               "look": "pole", "color": [0.93, 0.95, 1.0], "collider": False})
            for z in range(0, int(L) + 80, 60):
                # A square turned on its corner, half under the snow, reads as a peak from the
                # side; a smaller one on its tip is the snow cap.
                h = 50 + r.random() * 40
                x = -150 - r.random() * 60
                base = self.low() - 10
                top = base + h / 2 ** 0.5
                self.props.append({"at": z, "x": x, "y": base, "size": [30, h, h], "rotation": [45, 0, 0],
                                   "look": "pole", "color": [0.55, 0.6, 0.72], "collider": False})
                cap = h * 0.3
                self.props.append({"at": z, "x": x + 1, "y": top - cap / 2 ** 0.5, "size": [30, cap, cap],
                                   "rotation": [45, 0, 0], "look": "pole", "color": [0.97, 0.98, 1.0],
                                   "collider": False})
            for z in range(10, int(L), 28):
                x = -12 - r.random() * 10
                y = self.low() - 10
                self.props.append({"at": z, "x": x, "y": y + 1.5, "size": [0.6, 3, 0.6], "mesh": "cylinder",
                                   "look": "wood", "collider": False})
                self.props.append({"at": z, "x": x, "y": y + 5, "size": [3, 5, 3], "mesh": "sphere",
                                   "look": "pole", "color": [0.12, 0.4, 0.22], "collider": False})
        else:
            for z in range(0, int(L) + 60, 26):
                s = 2 + r.random() * 5
                col = r.choice([[0.2, 0.95, 0.9], [0.95, 0.25, 0.75], [0.6, 0.4, 1.0], [1.0, 0.85, 0.2]])
                self.props.append({"at": z, "x": -18 - r.random() * 40, "y": -10 + r.random() * 30,
                                   "size": [s, s, s], "rotation": [r.random() * 90, r.random() * 90, 0],
                                   "look": "pole", "color": col, "collider": False,
                                   "spin": {"axis": r.choice(["X", "Y", "Z"]), "speed": 20 + r.random() * 40}})

    def low(self):
        y = lo = 0.0
        for p in self.track:
            kind = next(k for k in p if k in ("flat", "ramp", "kicker", "gap", "steps", "bridge", "hill"))
            if kind != "hill":
                y += p.get("rise", 1.5 if kind == "kicker" else 0)
            lo = min(lo, y)
        return lo

    def write(self, mode, number, root=ROOT):
        self.scenery()
        doc = {"theme": self.theme, "level": self.level, "track": self.track, "volumes": self.volumes,
               "zones": self.zones, "props": self.props}
        path = os.path.join(root, "content", "levels", mode, "%02d.level.json" % number)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(dump(doc))
        return path


def dump(doc):
    """One entry a line: short enough to read and to diff."""
    out = ["{"]
    keys = list(doc.keys())
    for i, k in enumerate(keys):
        v = doc[k]
        comma = "," if i < len(keys) - 1 else ""
        if isinstance(v, list):
            out.append('  "%s": [' % k)
            for j, e in enumerate(v):
                out.append("    " + json.dumps(e) + ("," if j < len(v) - 1 else ""))
            out.append("  ]" + comma)
        else:
            out.append('  "%s": %s%s' % (k, json.dumps(v), comma))
    out.append("}")
    return "\n".join(out) + "\n"


LEVELS = {}


def level(mode, number):
    def wrap(fn):
        LEVELS[(mode, number)] = fn
        return fn
    return wrap


# ------------------------------------------------------------------ the four modes
# Each level is composed from its mode's sections, in an order drawn from its seed; the
# seeds in SEEDS are the ones the bot finishes (tools/levels/tune_levels.py finds them).

MODE = {
    # rewards (first, last level), loss reward share, chances (first, last), countdown from level
    "island": dict(win=(250, 900), chances=(3, 3), countdown_from=6, fail_on_time=False, length=(6, 10)),
    "desert": dict(win=(1000, 1900), chances=(3, 4), countdown_from=3, fail_on_time=False, length=(8, 12)),
    "mountain": dict(win=(2100, 3300), chances=(4, 4), countdown_from=1, fail_on_time=False, length=(9, 13)),
    "impossible": dict(win=(3600, 6000), chances=(5, 5), countdown_from=1, fail_on_time=True, length=(11, 15)),
}

INSTRUCTIONS = {
    ("island", 3): "Hills throw you up: hold Q / E in the air\nto come down on your wheels.",
    ("island", 5): "The bridge ahead is loose.\nDon't slow down on it!",
    ("island", 6): "Beat the clock: the faster you finish,\nthe bigger the time bonus.",
    ("desert", 1): "Welcome to the desert: wider gaps\nand bridges that blow up behind you.",
    ("desert", 5): "Red bars are deadly.\nHit the ramp at full speed to fly over them.",
    ("mountain", 1): "Mountain roads move: pieces rise,\nrock and sink. Keep going!",
    ("mountain", 6): "The climbs are steep.\nFull gas, and lean forward at the top.",
    ("impossible", 1): "Nothing here holds still.\nRun out of time and the level is lost!",
}


def sections(L, mode, n, r):
    """The pool of sections a level of this mode and number draws from, as closures."""
    d = (n - 1) / 9.0  # 0 .. 1 through the mode
    pool = []
    jump = lambda: L.jump(6, 1.1 + 0.2 * r.random(), int(9 + 5 * d + 3 * r.random()), -1.2, 22,
                          cam=r.random() < 0.3)
    pool += [jump, jump, lambda: L.boost(20), lambda: L.hill(30 + 6 * r.random(), 1.8 + 0.8 * r.random())]
    if mode == "island":
        pool += [lambda: L.steps(12, -1.5, 3)]
        if n >= 4:
            pool += [lambda: L.loose_bridge(30, 12, 0.18)]
        if n >= 6:
            pool += [lambda: L.lift(14, -8, 16), lambda: L.crates(30, 4)]
        if n >= 7:
            pool += [lambda: L.tunnel(26), lambda: L.jump(6, 1.2, 11, -1.2, 22, appear=True)]
        if n >= 8:
            pool += [lambda: L.hurdle_jump()]
    elif mode == "desert":
        pool += [lambda: L.loose_bridge(30 + 6 * r.random(), 13, 0.17 - 0.04 * d),
                 lambda: (L.boost(18), L.jump(6, 1.2, int(14 + 6 * d), -1.2, 22, cam=True)),
                 lambda: L.crates(28, 5, 10), lambda: L.steps(12, -1.5, 3)]
        if n >= 3:
            pool += [lambda: L.tunnel(28), lambda: L.jump(6, 1.2, 12, -1.2, 22, appear=True)]
        if n >= 5:
            pool += [lambda: L.hurdle_jump(), lambda: L.hurdle_jump(1.5)]
        if n >= 8:
            pool += [lambda: L.flip_gap(6, 1.4, 14)]
    elif mode == "mountain":
        pool += [lambda: L.lift(14, -8 - 2 * r.random(), 16, 0.9 - 0.3 * d),
                 lambda: L.seesaw(16, 6 + 4 * d, 1.8 - 0.5 * d),
                 lambda: (L.ramp(22, 4 + 3 * d), L.flat(18)),
                 lambda: L.loose_bridge(30, 12, 0.15),
                 lambda: L.steps(14, -2, 4)]
        if n >= 3:
            pool += [lambda: L.hurdle_jump()]
        if n >= 5:
            pool += [lambda: L.moving_hurdle(6, 1.4, 14, -1.4, 1.3 - 0.3 * d)]
    else:
        pool += [lambda: L.lift(14, -10, 14, 0.6), lambda: L.seesaw(16, 10, 1.2),
                 lambda: L.loose_bridge(32, 14, 0.11), lambda: L.hurdle_jump(1.5),
                 lambda: L.moving_hurdle(6, 1.4, 14, -1.4, 1.0), lambda: L.flip_gap(6, 1.5, 14),
                 lambda: L.jump(6, 1.3, 14, -1.3, 22, appear=True), lambda: L.crates(26, 6, 8),
                 lambda: L.tunnel(24), lambda: (L.ramp(22, 6), L.flat(16)),
                 lambda: (L.boost(18), L.jump(6, 1.2, 20, -1.5, 22, cam=True))]
    return pool


def compose(mode, n, seed):
    cfg = MODE[mode]
    r = random.Random(seed * 1000 + n)
    d = (n - 1) / 9.0
    win = int(round((cfg["win"][0] + (cfg["win"][1] - cfg["win"][0]) * d) / 50.0) * 50)
    chances = int(round(cfg["chances"][0] + (cfg["chances"][1] - cfg["chances"][0]) * d))
    countdown = None
    if n >= cfg["countdown_from"]:
        countdown = (90, int(4 + 6 * d + {"island": 0, "desert": 2, "mountain": 4, "impossible": 6}[mode]),
                     cfg["fail_on_time"])
    L = Level(mode, win, win // 10, chances, INSTRUCTIONS.get((mode, n)), countdown, seed=seed)
    L.flat(46, "start")
    pool = sections(L, mode, n, r)
    count = int(cfg["length"][0] + (cfg["length"][1] - cfg["length"][0]) * d)
    if (mode, n) == ("impossible", 10):
        count -= 1  # every mechanism at its hardest: one section fewer keeps it a single breath
    last = None
    for k in range(count):
        pick = r.randrange(len(pool))
        while pick == last:
            pick = r.randrange(len(pool))
        last = pick
        pool[pick]()
        if k % 4 == 3 and k < count - 1:
            L.checkpoint(26)
    L.flat(20)
    L.finish()
    return L


# The seed of each level (found by the tuner) and the bot's time on it, which sets the countdown.
TUNING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tuning.json")
SEEDS, PAR = {}, {}
if os.path.exists(TUNING):
    for key, entry in json.load(open(TUNING)).items():
        m, n = key.split("/")
        SEEDS[(m, int(n))] = entry["seed"]
        PAR[(m, int(n))] = entry["time"]


def build(mode, n):
    L = compose(mode, n, SEEDS.get((mode, n), 1))
    if "countdown" in L.level and (mode, n) in PAR:
        # The clock tightens with the mode: island allows a careful run at well over twice the
        # bot's time, impossible little more than one and a half.
        factor, extra = {"island": (2.2, 15), "desert": (2.0, 10), "mountain": (1.8, 8),
                         "impossible": (1.6, 6)}[mode]
        L.level["countdown"]["seconds"] = min(500, int(PAR[(mode, n)] * factor + extra))
    return L


for _m in MODE:
    for _n in range(1, 11):
        if (_m, _n) not in (("island", 1), ("island", 2)):
            LEVELS[(_m, _n)] = (lambda m, n: lambda: build(m, n))(_m, _n)


def main():
    import argparse
    ap = argparse.ArgumentParser(description="Writes the generated level files.")
    ap.add_argument("levels", nargs="*", help="only these (island/03 ...); default all")
    ap.add_argument("--out", default=ROOT, help="the folder to write below (default: the repository)")
    args = ap.parse_args()
    for (mode, number), fn in sorted(LEVELS.items()):
        if args.levels and "%s/%02d" % (mode, number) not in args.levels:
            continue
        print("wrote", fn().write(mode, number, args.out))


if __name__ == "__main__":
    main()
