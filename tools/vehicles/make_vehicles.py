#!/usr/bin/env python3
"""Writes the vehicle prefabs content/prefabs/vehicles/<Id>.prefab.json from the vehicle
catalogue content/vehicles.json: each is an instance of the base vehicle (vehicles/Stock, made
by hand) with overrides for its own mass, power, top speed, wheel size and suspension, grip,
tilt response (angular drag) and body, its body material "<Id>_Body" painted with its first
paint, and its extra body parts. The catalogue entry without "tuning" is the base itself.
Also merges the paints and body materials into content/render/{textures,materials}.json.
Run it after changing a vehicle:  python3 tools/vehicles/make_vehicles.py [--out DIR]
(--out writes the same files below DIR instead of the repository, for checks).
"""
import argparse
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from jsontext import dumps  # noqa: E402

BASE = "vehicles/Stock"
# The base vehicle's build, which the overrides are laid out from (its prefab holds the same).
BASE_WHEEL, BASE_TRAVEL, BASE_BODY = 0.4, 0.35, (1.8, 0.6, 4.0)
WHEELS = ("WheelFL", "WheelFR", "WheelRL", "WheelRR")


def catalogue(root=ROOT):
    with open(os.path.join(root, "content", "vehicles.json")) as f:
        return json.load(f)["vehicles"]


def r(x):
    """Rounded so the files read well and repeat exactly."""
    return round(x, 6) + 0.0


def rv(v):
    return [r(x) for x in v]


def build(entry):
    t = entry["tuning"]
    w, h, l = t["body"]
    wheel, travel = t["wheelRadius"], t["suspensionTravel"]
    # Bigger wheels and longer travel lift the body, so the wheels still reach below it.
    lift = wheel - BASE_WHEEL + (travel - BASE_TRAVEL)
    half = l / 2 - 0.6
    o = {
        "": {"Rigidbody": {"mass": t["mass"], "angularDrag": t["angularDrag"],
                           "centerOfMass": rv([0, 0.6 + lift * 0.6, 0])},
             "CarController": {"maxMotorTorque": t["motorTorque"], "maxSpeed": t["maxSpeed"],
                               "maxBrakeTorque": int(2500 * t["mass"] / 1200)}},
        # The shell draws the body: it rides with the lifted body and matches its size.
        "Shell": {"transform": {"position": rv([0, lift, 0]),
                                "scale": rv([w / BASE_BODY[0], h / BASE_BODY[1], l / BASE_BODY[2]])},
                  "MeshRenderer": {"materials": [entry["material"], "Car_Trim", "Car_Glass"]}},
        "Body": {"transform": {"position": rv([0, 0.75 + lift, 0])}, "BoxCollider": {"size": rv([w, h, l])}},
        "Cabin": {"transform": {"position": rv([0, 0.75 + lift + h / 2 + 0.25, -0.3])}},
        # The danger probe points out through the roof and reaches half a unit past the
        # cabin's top: a car that lands upside down meets the track with it.
        "RayPoint": {"transform": {"position": rv([0, round(0.75 + lift + h / 2 + 0.5 - 0.7, 3), 0])}},
    }
    for name in WHEELS:
        side = -1 if name[-1] == "L" else 1
        end = 1 if name[-2] == "F" else -1
        o[name] = {"transform": {"position": rv([side * (w / 2 - 0.05), 0.5 + lift, end * half])},
                   "WheelCollider": {"radius": wheel, "suspensionDistance": travel,
                                     "forwardGrip": t["grip"][0], "sidewaysGrip": t["grip"][1],
                                     "suspensionSpring": {"spring": t["spring"], "damper": t["damper"]}}}
        width = 0.3 + wheel * 0.2
        o[name + "/Model/Tyre"] = {"transform": {"scale": rv([wheel * 2, width, wheel * 2])}}
        # The spoke sits just outside the tyre's face, across most of its diameter, as on the base.
        o[name + "/Model/Spoke"] = {"transform": {"position": rv([side * (width / 2 + 0.01), 0, 0]),
                                                  "scale": rv([0.04, wheel * 2 * 0.775, 0.12])}}
    # Extra parts tell the vehicles apart on the track; drawn only, no colliders. Their places
    # are in the car's frame with the body lifted.
    extras = [{"name": e["name"], "layer": "Player",
               "transform": {"position": rv([e["position"][0], e["position"][1] + lift, e["position"][2]]),
                             "scale": rv(e["scale"])},
               "components": [{"type": "MeshRenderer", "mesh": e["mesh"], "materials": [e["material"]]}]}
              for e in entry.get("extras", [])]
    p = {"prefab": BASE, "name": entry["id"], "overrides": o}
    if extras:
        p["children"] = extras
    return p


def write_json_lines(path, data):
    """One entry per line, as the shared lists are kept."""
    with open(path, "w") as f:
        f.write("{\n" + ",\n".join("  %s: %s" % (json.dumps(k), json.dumps(v)) for k, v in data.items()) + "\n}\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="the folder to write below (default: the repository)")
    args = ap.parse_args()
    vehicles = catalogue()
    prefabs = os.path.join(args.out, "content", "prefabs", "vehicles")
    render = os.path.join(args.out, "content", "render")
    os.makedirs(prefabs, exist_ok=True)
    os.makedirs(render, exist_ok=True)
    for entry in vehicles:
        if "tuning" not in entry:
            continue  # the base vehicle, kept by its own hand-made prefab
        assert entry["prefab"] == "vehicles/" + entry["id"], "a generated vehicle's prefab is vehicles/<id>"
        path = os.path.join(prefabs, entry["id"] + ".prefab.json")
        with open(path, "w") as f:
            f.write(dumps(build(entry)) + "\n")
    # Paints and body materials, merged into the shared lists (read from the repository).
    with open(os.path.join(ROOT, "content", "render", "materials.json")) as f:
        mats = json.load(f)
    with open(os.path.join(ROOT, "content", "render", "textures.json")) as f:
        texs = json.load(f)
    for entry in vehicles:
        (a, b), (ca, cb) = entry["paints"], entry["paintColours"]
        texs[a] = {"kind": "solid", "a": ca, "size": 4}
        texs[b] = {"kind": "stripes", "a": cb, "b": ca, "count": 4, "vertical": False, "size": 64}
        if "tuning" in entry:
            mats[entry["material"]] = {"color": [1, 1, 1], "texture": a}
    write_json_lines(os.path.join(render, "materials.json"), mats)
    write_json_lines(os.path.join(render, "textures.json"), texs)
    print("wrote the vehicles of content/vehicles.json below", args.out)


if __name__ == "__main__":
    main()
