#!/usr/bin/env python3
"""Writes the vehicle prefabs content/prefabs/vehicles/<Name>.prefab.json from the stock car:
each its own mass, power, top speed, wheel size and suspension, grip and tilt response
(angular drag), and its own body material "<Name>_Body" painted with its first paint.
Run it after changing a vehicle:  python3 tools/vehicles/make_vehicles.py
"""
import copy
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PREFABS = os.path.join(ROOT, "content", "prefabs", "vehicles")

# name: mass kg, motor torque per wheel N m, top speed m/s, wheel radius m, spring, damper,
# suspension travel m, grip (forward, sideways), angular drag (tilt response: lower turns
# faster), body size (width, height, length), paints (two colours, the second striped).
VEHICLES = [
    ("Rookie", dict(mass=1200, torque=1200, speed=34, wheel=0.40, spring=27075, damper=3420, travel=0.35,
                    grip=(1.2, 1.5), drag=0.05, body=(1.8, 0.6, 4.0), paints=([0.85, 0.1, 0.12], [0.95, 0.95, 0.95]))),
    ("DuneHopper", dict(mass=800, torque=900, speed=36, wheel=0.45, spring=20000, damper=2400, travel=0.45,
                        grip=(1.3, 1.5), drag=0.03, body=(1.7, 0.5, 3.4), paints=([1.0, 0.62, 0.11], [0.2, 0.2, 0.25]))),
    ("SkyRunner", dict(mass=1050, torque=1250, speed=38, wheel=0.40, spring=26000, damper=3200, travel=0.35,
                       grip=(1.25, 1.5), drag=0.04, body=(1.8, 0.5, 4.2), paints=([0.18, 0.55, 0.94], [1.0, 1.0, 1.0]))),
    ("MudTruck", dict(mass=2200, torque=3400, speed=30, wheel=0.55, spring=52000, damper=6500, travel=0.45,
                      grip=(1.8, 1.8), drag=0.08, body=(2.0, 0.9, 4.6), paints=([0.43, 0.55, 0.23], [0.55, 0.35, 0.2]))),
    ("RallyAce", dict(mass=1100, torque=1450, speed=40, wheel=0.42, spring=30000, damper=3800, travel=0.35,
                      grip=(1.45, 1.6), drag=0.04, body=(1.8, 0.55, 4.0), paints=([0.96, 0.96, 0.96], [0.1, 0.3, 0.8]))),
    ("Monster", dict(mass=2600, torque=4400, speed=32, wheel=0.80, spring=60000, damper=9000, travel=0.7,
                     grip=(1.5, 1.6), drag=0.06, body=(2.0, 0.9, 4.4), paints=([0.56, 0.36, 0.94], [0.2, 0.85, 0.4]))),
    ("Thunder", dict(mass=1250, torque=1800, speed=43, wheel=0.42, spring=32000, damper=4000, travel=0.32,
                     grip=(1.35, 1.5), drag=0.035, body=(1.8, 0.45, 4.4), paints=([1.0, 0.84, 0.29], [0.1, 0.1, 0.12]))),
    ("PhantomGT", dict(mass=1300, torque=2100, speed=46, wheel=0.45, spring=34000, damper=4300, travel=0.3,
                       grip=(1.5, 1.6), drag=0.03, body=(1.8, 0.45, 4.8), paints=([0.11, 0.11, 0.14], [0.85, 0.1, 0.3]))),
]


# Parts that tell the vehicles apart on the track, drawn on the body shell (no colliders):
# (name, mesh, position, scale, material) with "body" for the vehicle's paintable material.
EXTRAS = {
    "DuneHopper": [("RollBar", "box", [0, 1.55, -0.4], [1.5, 0.1, 0.1], "Car_Trim"),
                   ("RollBarL", "box", [-0.72, 1.3, -0.4], [0.1, 0.5, 0.1], "Car_Trim"),
                   ("RollBarR", "box", [0.72, 1.3, -0.4], [0.1, 0.5, 0.1], "Car_Trim")],
    "SkyRunner": [("Wing", "box", [0, 1.45, -1.85], [1.8, 0.08, 0.45], "Car_Trim"),
                  ("WingPost", "box", [0, 1.2, -1.85], [0.8, 0.4, 0.08], "Car_Trim")],
    "MudTruck": [("Bed", "box", [0, 1.2, -1.35], [1.9, 0.35, 1.6], "Car_Trim"),
                 ("Bumper", "box", [0, 0.65, 2.15], [2.0, 0.3, 0.2], "Car_Trim")],
    "RallyAce": [("Wing", "box", [0, 1.5, -1.8], [1.8, 0.08, 0.5], "Car_Trim"),
                 ("Stripe", "box", [0, 1.06, 0.9], [0.5, 0.02, 1.9], "Car_Glass")],
    "Monster": [("Chassis", "box", [0, 0.2, 0], [1.2, 0.5, 3.4], "Car_Trim"),
                ("Bumper", "box", [0, 0.6, 2.1], [2.0, 0.3, 0.2], "Car_Trim")],
    "Thunder": [("Wing", "box", [0, 1.4, -2.0], [1.9, 0.08, 0.5], "Car_Trim"),
                ("Scoop", "box", [0, 1.1, 1.1], [0.6, 0.15, 0.8], "Car_Trim")],
    "PhantomGT": [("Wing", "box", [0, 1.35, -2.2], [1.9, 0.1, 0.6], "Car_Trim"),
                  ("Splitter", "box", [0, 0.5, 2.35], [1.9, 0.06, 0.3], "Car_Trim")],
}


def paint_names(name):
    return ["paint_%s_a" % name.lower(), "paint_%s_b" % name.lower()]


def build(name, v, stock):
    p = copy.deepcopy(stock)
    p["name"] = name
    comps = {c["type"]: c for c in p["components"]}
    rb = comps["Rigidbody"]
    rb["mass"] = v["mass"]
    rb["angularDrag"] = v["drag"]
    w, h, l = v["body"]
    lift = v["wheel"] - 0.4 + (v["travel"] - 0.35)
    rb["centerOfMass"] = [0, 0.6 + lift * 0.6, 0]
    comps["CarController"].update({"maxMotorTorque": v["torque"], "maxSpeed": v["speed"],
                                   "maxBrakeTorque": int(2500 * v["mass"] / 1200)})
    comps["CarManager"]["destroyableObject"] = "vehicles/StockWreck"
    # The body is drawn by a shell child that rides with the lifted body and matches its size.
    p["components"] = [c for c in p["components"] if c["type"] != "MeshRenderer"]
    half = l / 2 - 0.6
    for child in p["children"]:
        t = child.setdefault("transform", {})
        if child["name"] == "Body":
            t["position"] = [0, 0.75 + lift, 0]
            child["components"][0]["size"] = [w, h, l]
        elif child["name"] == "Cabin":
            t["position"] = [0, 0.75 + lift + h / 2 + 0.25, -0.3]
        elif child["name"] == "RayPoint":
            # The danger probe points out through the roof and reaches half a unit past the
            # cabin's top: a car that lands upside down meets the track with it.
            t["position"] = [0, round(0.75 + lift + h / 2 + 0.5 - 0.7, 3), 0]
            t["rotation"] = [0, 0, 0]
        elif child["name"].startswith("Wheel"):
            side = -1 if child["name"][-1] == "L" else 1
            end = 1 if child["name"][-2] == "F" else -1
            t["position"] = [side * (w / 2 - 0.05), 0.5 + lift, end * half]
            wc = child["components"][0]
            wc.update({"radius": v["wheel"], "suspensionDistance": v["travel"],
                       "forwardGrip": v["grip"][0], "sidewaysGrip": v["grip"][1]})
            wc["suspensionSpring"].update({"spring": v["spring"], "damper": v["damper"]})
            model = child["children"][0]
            for part in model["children"]:
                if part["name"] == "Tyre":
                    d = v["wheel"] * 2
                    part["transform"]["scale"] = [d, 0.3 + v["wheel"] * 0.2, d]
    w, h, l = v["body"]
    shell = {"name": "Shell", "layer": "Player",
             "transform": {"position": [0, lift, 0], "scale": [w / 1.8, h / 0.6, l / 4.0]},
             "components": [{"type": "MeshRenderer", "mesh": "car_body",
                             "materials": [name + "_Body", "Car_Trim", "Car_Glass"]}],
             "children": []}
    for part, mesh, pos, scale, mat in EXTRAS.get(name, []):
        # Parts are placed in the shell's unscaled frame.
        sx, sy, sz = shell["transform"]["scale"]
        shell["children"].append({"name": part, "layer": "Player",
                                  "transform": {"position": [pos[0] / sx, pos[1] / sy, pos[2] / sz],
                                                "scale": [scale[0] / sx, scale[1] / sy, scale[2] / sz]},
                                  "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [mat]}]})
    p["children"].insert(0, shell)
    return p


def main():
    stock = json.load(open(os.path.join(PREFABS, "Stock.prefab.json")))
    for name, v in VEHICLES:
        if name == "Rookie":
            continue  # the stock car itself, kept by its own prefab; only its paints are made here
        path = os.path.join(PREFABS, name + ".prefab.json")
        with open(path, "w") as f:
            json.dump(build(name, v, stock), f, indent=1)
            f.write("\n")
        print("wrote", path)
    # Materials and paints, merged into the shared lists.
    mpath = os.path.join(ROOT, "content", "render", "materials.json")
    tpath = os.path.join(ROOT, "content", "render", "textures.json")
    mats = json.load(open(mpath))
    texs = json.load(open(tpath))
    for name, v in VEHICLES:
        a, b = paint_names(name)
        texs[a] = {"kind": "solid", "a": v["paints"][0], "size": 4}
        texs[b] = {"kind": "stripes", "a": v["paints"][1], "b": v["paints"][0], "count": 4, "vertical": False,
                   "size": 64}
        if name != "Rookie":
            mats[name + "_Body"] = {"color": [1, 1, 1], "texture": a}
    for path, data in ((mpath, mats), (tpath, texs)):
        with open(path, "w") as f:
            f.write("{\n" + ",\n".join("  %s: %s" % (json.dumps(k), json.dumps(v)) for k, v in data.items()) + "\n}\n")


if __name__ == "__main__":
    main()
