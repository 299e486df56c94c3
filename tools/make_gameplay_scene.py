#!/usr/bin/env python3
"""Writes content/scenes/MyGamePlay.scene.json: the gameplay scene with every level entry of
every mode (each names its level file, built only when kept), every vehicle, the driving
display, the panels and the controller's configuration. Run it after changing the layout:
    python3 tools/make_gameplay_scene.py
"""
import argparse
import json
import os

from catalogue import ROOT, level_count, mode_names, vehicles

MODES = mode_names()
VEHICLES = [(v["id"], v["prefab"], v["paints"]) for v in vehicles()]
# The special levels (bought in the level selection) are the fifth list.
SPECIAL = "special"
LEVEL_LISTS = [(mode, level_count(mode)) for mode in MODES + [SPECIAL]]


def paints(index):
    """Paints per vehicle, indexed by GameManager.selectedTexture, which the vehicle selection
    sets to the vehicle's own index: that slot holds its showroom paint, every other slot its
    second."""
    first, second = VEHICLES[index][2]
    return [first if k == index else second for k in range(len(VEHICLES))]

BOLD = "DejaVuSans-Bold"
PANEL = "#16223ce8"
GOLD = "#ffd166"
WHITE = "#ffffff"


def rt(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, amin=None, amax=None):
    r = {"type": "RectTransform", "anchoredPosition": list(pos), "sizeDelta": list(size),
         "anchorMin": list(amin or anchor), "anchorMax": list(amax or anchor)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


# Thumb controls keep their size against the screen's short side on narrow (upright) screens,
# where the canvas shrinks to fit the width; wider screens lay out as before. 1 keeps the
# landscape size (a floor above 1 would grow them in landscape too). The pedals' floor is
# lower so the tutorial strip (floor 1) clears the gas pedal's top, and the top row's so the
# pause button and badges still fit beside the centred timer.
TILT, PEDALS, TOP_ROW, TUTORIAL = 1.0, 0.85, 1.0, 1.0
# Panels grow too, short of the width (a 720-wide box at 0.9 is 1152 of 1280 upright).
PANELS = 0.9


def floor(r, scale):
    r["minShortSideScale"] = scale
    return r


# Upright (9:16 and taller) the overlay canvas is 720 units wide and these grow past the
# landscape size, so the driving display reads at a glance on a phone held upright; the
# top row then takes two rows and the timer a third.
UP_TOP_ROW, UP_PEDALS, UP_TUTORIAL = 1.3, 1.0, 1.25


def upright(r, scale=None, pos=None, size=None):
    u = {}
    if pos is not None:
        u["anchoredPosition"] = list(pos)
    if size is not None:
        u["sizeDelta"] = list(size)
    if scale is not None:
        u["minShortSideScale"] = scale
    r["upright"] = u
    return r


def fill():
    return rt((0, 0), (0, 0), amin=(0, 0), amax=(1, 1))


def text(name, txt, size, color=WHITE, align="MiddleCenter", r=None, oid=None, bold=True):
    o = {"name": name, "components": [r or fill(), {"type": "Text", "text": txt, "fontSize": size,
         "alignment": align, "color": color, "raycastTarget": False}]}
    if bold:
        o["components"][1]["font"] = BOLD
    if oid:
        o["id"] = oid
    return o


def image(name, r, color, sprite=None, oid=None, children=None, extra=None, raycast=False):
    img = {"type": "Image", "color": color}
    if sprite:
        img["sprite"] = sprite
    if not raycast:
        img["raycastTarget"] = False
    o = {"name": name, "components": [r, img] + (extra or [])}
    if oid:
        o["id"] = oid
    if children:
        o["children"] = children
    return o


def on(method, argument=None, target="gc", component="GSF_GameController"):
    b = {"target": {"ref": target}, "component": component, "method": method}
    if argument is not None:
        b["argument"] = argument
    return b


def button(name, label, r, color, click, oid=None, icon=None, size=30, children=None):
    kids = []
    if icon:
        kids.append(image("Icon", rt((0, 0), (44, 44)), WHITE, icon))
    if label:
        kids.append(text("Label", label, size))
    o = {"name": name, "components": [r, {"type": "Image", "sprite": "button", "color": color},
                                      {"type": "Button", "onClick": click}], "children": kids + (children or [])}
    if oid:
        o["id"] = oid
    return o


def ref(i, path=None):
    r = {"ref": i}
    if path:
        r["path"] = path
    return r


# ------------------------------------------------------------------ world

objects = []
# No RenderSettings here: the built level carries its theme's sky and fog.
objects.append({"name": "Sun", "transform": {"position": [0, 30, 0], "rotation": [50, -60, 0]},
                "components": [{"type": "Light", "intensity": 1.05}]})
objects.append({"name": "Services", "components": [{"type": "AnalyticsBridge"}]})
objects.append({"name": "Main Camera", "transform": {"position": [16, 4, 0], "rotation": [0, -90, 0]},
                "components": [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 700},
                               {"type": "FollowCamera", "distance": 18, "height": 4, "lookHeight": 1.5},
                               {"type": "AudioListener"}]})
objects.append({"id": "blast", "name": "Blast", "components": [
    {"type": "ParticleSystem", "preset": "blast", "playOnAwake": False}]})

# Levels: one container per mode, one entry object per level; the level is built into the
# entry from its file only when the controller keeps it.
levels = {"name": "Levels", "children": []}
for m, (mode, count) in enumerate(LEVEL_LISTS):
    container = {"id": "mode_" + mode, "name": mode.capitalize(), "active": False, "children": []}
    for j in range(count):
        entry = {"id": "%s_%02d" % (mode, j + 1), "name": "Level %d" % (j + 1), "active": False}
        if m == 0 and j == 0:
            entry["children"] = ["TUTORIAL"]
        container["children"].append(entry)
    levels["children"].append(container)
objects.append(levels)

for name, prefab, _ in VEHICLES:
    objects.append({"prefab": prefab, "id": "car_" + name, "name": name, "active": False,
                    "overrides": {"": {"CarController": {"gasPedal": ref("gas_" + name),
                                                          "brakePedal": ref("brake_" + name)}}}})

# The air-time counter floats in the world beside the vehicle, facing the camera.
objects.append({"id": "airtime", "name": "AirTimeCanvas", "layer": "UI", "active": False,
                "transform": {"rotation": [0, -90, 0], "scale": [0.02, 0.02, 0.02]},
                "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, rt((0, 0), (260, 90))],
                "children": [image("Back", fill(), "#00000088", "panel"),
                             text("AirTime", "0s", 56, GOLD, oid="airtime_text")]})

# ------------------------------------------------------------------ driving display

hud = {"name": "GameplayCanvas", "layer": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
       "children": []}
H = hud["children"]

H.append(button("PauseBtn", None, upright(floor(rt((24, -20), (84, 84), (0, 1), (0, 1)), TOP_ROW), UP_TOP_ROW), "#2b3d66",
                [on("PauseGame")], oid="pausebtn", icon="icon_pause"))
# The top row fits an upright screen at its landscape size (its captions 21 and up, readable
# on a 500-wide window): pause, level and coins beside the centred timer.
H.append(image("LevelBadge", upright(floor(rt((122, -20), (130, 84), (0, 1), (0, 1)), TOP_ROW), UP_TOP_ROW), PANEL, "panel", children=[
    text("Caption", "LEVEL", 21, "#9fb3d9", r=rt((0, 16), (124, 30))),
    text("Number", "1", 40, WHITE, r=rt((0, -14), (124, 44)), oid="levelnum")]))
# Lives left, counting the one being driven: a pill under the pause button and level, left of
# the distance bar, so the top row keeps room for the timer on upright screens.
H.append(image("LivesBadge", upright(floor(rt((24, -114), (124, 38), (0, 1), (0, 1)), TOP_ROW), UP_TOP_ROW), PANEL, "panel", children=[
    text("Caption", "LIVES", 21, "#9fb3d9", "MiddleLeft", rt((14, 0), (76, 30), (0, 0.5), (0, 0.5))),
    text("Number", "1", 26, "#ff8a80", "MiddleRight", rt((-12, 0), (40, 32), (1, 0.5), (1, 0.5)), oid="livesnum")]))
H.append(image("CoinBadge", upright(floor(rt((-24, -20), (216, 84), (1, 1), (1, 1)), TOP_ROW), UP_TOP_ROW), PANEL, "panel", children=[
    image("Coin", rt((40, 0), (48, 48), (0, 0.5)), WHITE, "coin"),
    text("Coins", "0", 36, GOLD, "MiddleRight", rt((-18, 0), (130, 60), (1, 0.5), (1, 0.5)), oid="coins")]))
# Upright it has a row of its own, under the lives pill and the distance bar.
H.append(image("TimeFrame", upright(floor(rt((0, -20), (210, 70), (0.5, 1), (0.5, 1)), TOP_ROW), UP_TOP_ROW,
                                    pos=(0, -160)), PANEL, "panel", oid="timeframe", children=[
    text("LevelTime", "00 : 00", 38, WHITE, oid="leveltime")]))
# As wide as leaves the lives pill clear of it on an upright screen, where the row is 720 wide.
H.append({"id": "distbar", "name": "DistanceBar",
          # Upright, beside the lives pill, its star short of the right edge.
          "components": [upright(floor(rt((0, -108), (400, 22), (0.5, 1), (0.5, 1)), TOP_ROW), UP_TOP_ROW,
                                 pos=(52, -122), size=(327, 22)),
                         {"type": "Image", "sprite": "panel", "color": "#0c1428cc", "raycastTarget": False},
                         {"type": "Slider", "interactable": False, "minValue": 0, "maxValue": 1,
                          "fillRect": ref("distfill")}],
          "children": [
              {"name": "FillArea", "components": [rt((0, 0), (-8, -8), amin=(0, 0), amax=(1, 1))], "children": [
                  image("Fill", fill(), "#5fd068", "panel", oid="distfill")]},
              image("Flag", rt((14, 0), (30, 30), (1, 0.5)), WHITE, "star")]})

# Tilt buttons, bottom centre: back (anticlockwise) and forward (clockwise).
for name, icon, x, method in (("TiltBack", "arrow_left", -90, "RotateAntiClockwise"),
                              ("TiltForward", "arrow_right", 90, "RotateClockwise")):
    H.append({"name": name, "components": [
        floor(rt((x, 40), (120, 120), (0.5, 0), (0.5, 0)), TILT),
        {"type": "Image", "sprite": "circle", "color": "#1d2a44cc"},
        {"type": "EventTrigger", "pointerDown": [on(method)], "pointerUp": [on("OnPointerUp")]}],
        "children": [image("Icon", rt((0, 0), (64, 64)), WHITE, icon)]})

# The kit's pedals, one set per vehicle: brake on the left, gas on the right (mirrored by the
# controller when the controls are set to the left).
for name, _, _ in VEHICLES:
    H.append({"id": "controls_" + name, "name": "Controls " + name, "active": False,
              "components": [fill()],
              "children": [
                  {"id": "brake_" + name, "name": "Brake", "components": [
                      upright(floor(rt((60, 40), (130, 100), (0, 0), (0, 0)), PEDALS), UP_PEDALS),
                      {"type": "Image", "sprite": "pedal_brake"},
                      {"type": "Pedal", "kind": "Brake"}]},
                  {"id": "gas_" + name, "name": "Gas", "components": [
                      upright(floor(rt((-60, 40), (110, 150), (1, 0), (1, 0)), PEDALS), UP_PEDALS),
                      {"type": "Image", "sprite": "pedal_gas"},
                      {"type": "Pedal", "kind": "Gas"}]}]})

# ------------------------------------------------------------------ panels


def panel(oid, name, title, title_color, body, width=720, height=480):
    return {"id": oid, "name": name, "active": False, "components": [fill()], "children": [
        image("Shade", fill(), "#000000a0", raycast=True),
        image("Box", floor(rt((0, 0), (width, height)), PANELS), "#16223c", "panel", children=[
            text("Title", title, 54, title_color, r=rt((0, -52), (width - 40, 70), (0.5, 1), (0.5, 1)))] + body)]}


def row(label, oid, y, color=WHITE):
    return [text(label + "Caption", label, 30, "#9fb3d9", "MiddleLeft", rt((-150, y), (300, 44))),
            text(label + "Value", "0", 34, color, "MiddleRight", rt((150, y), (260, 44)), oid=oid)]


NAV = {"next": ("Next", "#3aa05a", "NextLevel", "icon_next"),
       "retry": ("Retry", "#d08a2c", "RetryLevel", "icon_retry"),
       "menu": ("Menu", "#4a5f8f", "MainMenu", "icon_home"),
       "resume": ("Resume", "#3aa05a", "ResumeGame", "icon_play")}


def navrow(keys, y=-175):
    out = []
    step = 200
    x0 = -step * (len(keys) - 1) / 2
    for i, k in enumerate(keys):
        label, color, method, icon = NAV[k]
        out.append(button(label, label, rt((x0 + i * step, y), (180, 70)), color, [on(method)], size=28))
    return out


def offer(oid):
    # The rewarded offer: a watched video pays the level's reward once more.
    return {"id": oid, "name": "DoubleReward", "components": [
        rt((0, 128), (390, 66), (0.5, 0), (0.5, 0)), {"type": "Image", "sprite": "button", "color": "#8e44ad"},
        {"type": "Button"},
        {"type": "Animator", "updateMode": "UnscaledTime", "states": [
            {"name": "Idle"},
            {"name": "NoVideoAnim", "length": 0.4, "next": "Idle", "tracks": [
                {"property": "Rotation", "keys": [{"time": 0, "value": [0, 0, 0, 0]}, {"time": 0.1, "value": [0, 0, 6, 0]},
                                                  {"time": 0.2, "value": [0, 0, -6, 0]}, {"time": 0.3, "value": [0, 0, 4, 0]},
                                                  {"time": 0.4, "value": [0, 0, 0, 0]}]}]}]},
        {"type": "GSF_OfferWall", "SequenceID": 5, "videosProperties": [
            {"rewardType": "coinsBoost", "rewardPanel": None, "AdVideoBtn": ref(oid)}]}],
        "children": [text("Label", "Double your reward", 26)]}


P = []
P.append(panel("instruction", "InstructionPanel", "How to play", GOLD, [
    # The levels' instructions run to three short lines.
    text("StartInstruction", "", 30, WHITE, "UpperCenter", rt((0, -28), (640, 120)), oid="startinstr", bold=False),
    button("Play", "PLAY", rt((0, -130), (240, 76)), "#3aa05a", [on("StartPlaying")], size=32)], height=360))
P.append(panel("pause", "PausePanel", "Paused", WHITE, navrow(["resume", "retry", "menu"], -60), height=320))
# The result panels leave a line free under the title for the run's time and medal. The
# success panels' rows add up: Reward (with its bonus) and Air time make the "Total paid"
# for the run; the wallet is the coin badge's. The failure panel says why the level was lost,
# what trying paid, and the balance.
P.append(panel("complete", "LevelCompletePanel", "Level complete!", GOLD,
               row("Reward", "lc_reward", 62) + row("Air time", "lc_air", 12)
               + row("Total paid", "lc_total", -38, GOLD)
               + [offer("lc_offer")] + navrow(["retry", "menu", "next"], -195), height=520))
P.append(panel("gamecomplete", "GameCompletePanel", "Mode complete!", GOLD,
               [text("Unlocked", "", 28, "#7be08a", r=rt((0, 104), (640, 40)), oid="gc_unlocked")]
               + row("Reward", "gc_reward", 62) + row("Air time", "gc_air", 12)
               + row("Total paid", "gc_total", -38, GOLD)
               + [offer("gc_offer")] + navrow(["retry", "menu", "next"], -195), height=560))  # Next: the next mode's first level
P.append(panel("failed", "LevelFailedPanel", "Level failed", "#ff6b5e",
               [text("Reason", "", 32, "#ffb3aa", r=rt((0, 32), (640, 40)), oid="lf_reason")]
               + row("Coins paid", "lf_reward", -18) + row("Your coins", "lf_total", -62, GOLD)
               + navrow(["retry", "menu"], -150), height=420))
P.append({"id": "loading", "name": "LoadingPanel", "active": False, "components": [fill()], "children": [
    image("Back", fill(), "#0a1430", raycast=True),
    text("Title", "Loading", 48, WHITE, r=floor(rt((0, 60), (600, 70)), PANELS)),
    image("Bar", floor(rt((0, -20), (600, 30)), PANELS), "#1d2a44", "panel", children=[
        image("Fill", rt((0, 0), (-8, -8), amin=(0, 0), amax=(1, 1)), "#5fd068", "panel", oid="loadfill",
              extra=[])]),
    text("Progress", "0%", 32, WHITE, r=floor(rt((0, -80), (300, 50)), PANELS), oid="loadtext")]})
# The loading fill is a filled image.
for o in P[-1]["children"]:
    if o["name"] == "Bar":
        o["children"][0]["components"][1].update({"imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0})
H.extend(P)
objects.append(hud)

# ------------------------------------------------------------------ tutorial (island level 1)

tutorial = {"name": "Tutorial", "layer": "UI", "components": [
    {"type": "Canvas", "sortOrder": -1}, {"type": "RectTransform"},
    {"type": "GameTutorial", "MsgPanel": ref("tut_panel"), "Instruction": [ref("tut_0"), ref("tut_1"), ref("tut_2")]}],
    "children": []}
msgs = ["Hold the gas pedal (or Up / W) to drive. The brake pedal (Down / S) slows you down.",
        "In the air, hold the tilt buttons (Q / E) to land on your wheels.",
        "Checkpoints mark where you come back. Reach the finish!"]
# A message waits for its OK as long as it takes, so it sits clear of the track: a strip in
# the sky under the distance bar, where the follow camera keeps nothing but sky, drawn under
# the panels (an open panel and its shade cover it).
TUT_RECT = ((0, -168), (620, 80), (0.5, 1), (0.5, 1))
# Upright it is narrower and taller, grown, under the two top rows, where a timed level's
# timer would be (the tutorial's level has none).
TUT_UP = dict(scale=UP_TUTORIAL, pos=(0, -166), size=(560, 100))


def tut_rect():
    return upright(floor(rt(*TUT_RECT), TUTORIAL), **TUT_UP)


tut_panel = image("MsgPanel", tut_rect(), "#16223cc8", "panel", oid="tut_panel")
tutorial["children"].append(tut_panel)
for i, msg in enumerate(msgs):
    tutorial["children"].append({"id": "tut_%d" % i, "name": "Message %d" % (i + 1), "active": False,
                                 "components": [tut_rect()],
                                 "children": [text("Text", msg, 21, WHITE, "MiddleLeft",
                                                   upright(rt((-62, 0), (440, 72)), pos=(-55, 0), size=(420, 92))),
                                              button("Ok", "OK", rt((-12, 0), (84, 60), (1, 0.5), (1, 0.5)), "#3aa05a",
                                                     [on("ShowInstruction", i + 1, "tutorial", "GameTutorial")], size=24)]})
tutorial["id"] = "tutorial"
tut_panel["active"] = False


def place_tutorial(node):
    for k, child in enumerate(node.get("children", [])):
        if child == "TUTORIAL":
            node["children"][k] = tutorial
        elif isinstance(child, dict):
            place_tutorial(child)


for o in objects:
    place_tutorial(o)

# ------------------------------------------------------------------ sounds and controller


def sound(oid, clip, loop=False, play=False, volume=1.0):
    return {"id": oid, "name": oid, "components": [{"type": "AudioSource", "clip": clip, "loop": loop,
                                                    "playOnAwake": play, "volume": volume}]}


sounds = {"name": "Sounds", "children": [
    sound("bgMusic", "music_level", True, True, 0.6), sound("btnSFX", "click"), sound("winSFX", "win"),
    sound("loseSFX", "lose"), sound("gameCompleteSFX", "win"), sound("countDownSFX", "countdown_beep"),
    sound("cheerUpSFX", "cheer")]}
objects.append(sounds)

mode_props = []
for m, (mode, count) in enumerate(LEVEL_LISTS):
    lv = []
    for j in range(count):
        lv.append({"levelFile": "%s/%02d" % (mode, j + 1), "gameLevel": ref("%s_%02d" % (mode, j + 1))})
    mode_props.append({"gameplay_Level_Props": lv})

controller = {"type": "GSF_GameController",
              "soundProps": {"bgMusic": ref("bgMusic"), "defaultBtnSFX": ref("btnSFX"), "winSFX": ref("winSFX"),
                             "loseSFX": ref("loseSFX"), "gameCompleteSFX": ref("gameCompleteSFX"),
                             "countDownSFX": ref("countDownSFX"), "cheerUpSFX": ref("cheerUpSFX")},
              "gameplay_UI": {
                  "pausePanel": ref("pause"), "levelCompletePanel": ref("complete"),
                  "gameCompletePanel": ref("gamecomplete"), "levelFailPanel": ref("failed"),
                  "loadingPanel": ref("loading"), "instructionPanel": ref("instruction"),
                  "pauseBtn": ref("pausebtn"), "airTimeCanvas": ref("airtime"), "distanceBar": ref("distbar"),
                  "gameLevel": ref("levelnum"), "levelTime": ref("leveltime"), "totalCoins": ref("coins"),
                  "startInstruction": ref("startinstr"), "loadProgressText": ref("loadtext"),
                  "levelCompleteRewardCoins": ref("lc_reward"), "gameCompleterewardCoins": ref("gc_reward"),
                  "inGameAirTime": ref("airtime_text"), "levelCompleteTotalCoins": ref("lc_total"),
                  "levelFailedTotalCoins": ref("lf_total"), "levelFailedRewardCoins": ref("lf_reward"),
                  "livesLeft": ref("livesnum"), "levelFailedReason": ref("lf_reason"),
                  "gameCompleteUnlocked": ref("gc_unlocked"), "gameCompleteTotalCoins": ref("gc_total"),
                  "levelCompleteAirTime": ref("lc_air"), "gameCompleteAirTime": ref("gc_air"),
                  "loadingBarFill": ref("loadfill")},
              "playerProps": [{"player": ref("car_" + n), "playerControls": ref("controls_" + n),
                               "playerTextures": paints(i)} for i, (n, _, _) in enumerate(VEHICLES)],
              "modeProps": mode_props,
              "blastParticles": ref("blast"),
              "isDebug": False, "currentMode": 1, "playLevel": 1, "currentPlayer": 1, "currentTexture": 1,
              "PreviousScene": "MyMainMenu", "NextScene": "MyGamePlay",
              "GameWinDelay": 2, "GameLooseDelay": 2, "SequenceID": 3}
objects.insert(0, {"id": "gc", "name": "GameController", "components": [controller]})

ap = argparse.ArgumentParser(description="Writes content/scenes/MyGamePlay.scene.json.")
ap.add_argument("--out", default=ROOT, help="the folder to write below (default: the repository)")
out = os.path.join(ap.parse_args().out, "content", "scenes", "MyGamePlay.scene.json")
os.makedirs(os.path.dirname(out), exist_ok=True)
with open(out, "w") as f:
    json.dump({"objects": objects}, f, indent=1)
    f.write("\n")
print("wrote", out)
