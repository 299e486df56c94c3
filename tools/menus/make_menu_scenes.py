#!/usr/bin/env python3
"""Writes the three menu scenes: content/scenes/MyMainMenu, MyPlayerSelection and
MyLevelSelection (.scene.json), and the prefab of a level button they use,
content/prefabs/menus/LevelButton.prefab.json. The vehicles come from the vehicle catalogue,
content/vehicles.json. Run after changing the layout:
    python3 tools/menus/make_menu_scenes.py [--out DIR]
(--out writes the same files below DIR instead of the repository, for checks).
This script is the source; the files it writes are not edited by hand."""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from catalogue import level_count, modes
from ui import (O, RT, STRETCH, IMG, TXT, OUTLINE, B, SETACTIVE, label, icon, button, text_button,
                pop_in, gradient, blocker, window, write_scene, write_json, ref, new_id, reset_ids, phone,
                upright)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(ROOT, "content", "scenes")
PREFABS = os.path.join(ROOT, "content", "prefabs", "menus")

GREEN, ORANGE, BLUE, RED, PURPLE, TEAL, GREY = ("#35c759", "#ff9f1c", "#2d8cf0", "#e84855",
                                                "#8e5cf0", "#1fb5a8", "#6b7280")
NAVY, WINDOW = "#17224a", "#22346b"
AVATARS = ["avatar_0", "avatar_1", "avatar_2", "avatar_3"]


def lighter(bottom, top, t, amount=0.16):
    """The gradient's colour at height t (0 bottom, 1 top), a little towards white."""
    a = [int(bottom[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(top[i:i + 2], 16) for i in (1, 3, 5)]
    c = [x + (y - x) * t for x, y in zip(a, b)]
    return "#" + "".join(f"{round(v + (255 - v) * amount):02x}" for v in c)


def back_marker():
    return {"type": "FocusBack"}


def sounds(music_clip="music_menu"):
    """The scene's audio sources under one root; returns (object, ids)."""
    ids = {k: new_id("snd") for k in ("music", "click", "play", "back", "select", "buy")}
    def src(name, key, clip, pitch=1.0, tag=None, loop=False, volume=1.0):
        return O(name, [{"type": "AudioSource", "clip": clip, "playOnAwake": False, "loop": loop,
                         "pitch": pitch, "volume": volume}], id=ids[key], tag=tag, layer=None)
    root = O("Audio", [], [
        src("BgMusic", "music", music_clip, tag="BgMusic", loop=True, volume=0.8),
        src("ButtonClick", "click", "click"),
        src("PlayClick", "play", "click", pitch=0.75),
        src("BackClick", "back", "click_back"),
        src("SelectClick", "select", "click", pitch=1.3),
        src("Purchase", "buy", "coin"),
    ], layer=None)
    return root, ids


def sound_on(sound_id):
    return {"type": "ButtonSound", "sound": ref(sound_id, component="AudioSource")}


def coins_pill(coins_id, pos=(330, -52), anchor=(0, 1), name="Coins", id=None):
    return O(name, [RT(pos, (230, 70), anchor), IMG("#0d1533d0", "panel", ray=False)], [
        icon("coin", (-78, 0), (54, 54)),
        O("Amount", [RT((26, 2), (150, 60)), TXT("000", 38, "#ffd54a", "MiddleLeft"), OUTLINE(2)],
          id=coins_id),
    ], id=id)


def close_button(clicks, sid, pos, name="Close"):
    return button(name, pos, (84, 84), RED, clicks, [icon("icon_close", (0, 2), (42, 42))],
                  extra=[sound_on(sid), back_marker()])


def loading_panel(panel_id, fill_id, text_id, color="#0c1433"):
    return O("LoadingPanel", [STRETCH(), IMG(color, ray=True)], [
        phone(label("LOADING", 64, (0, 60), (800, 90))),
        phone(O("BarBack", [RT((0, -40), (640, 40)), IMG("#00000080", "bar", ray=False)], [
            O("Fill", [STRETCH(4), IMG(GREEN, "bar", ray=False, filled="Horizontal", fill=0)],
              id=fill_id)])),
        phone(O("Percent", [RT((0, -100), (300, 60)), TXT("0%", 36), OUTLINE(2)], id=text_id)),
    ], id=panel_id, active=False)


# --------------------------------------------------------------------------------- main menu

def menu_op(I, method, arg=None):
    """A click that calls the main menu's controller."""
    return B(I["menu"], "GSF_MainMenu", method, arg)


def main_top_bar(I, snd):
    """Profile, daily reward, settings and exit; the coins live in their own layer on top."""
    topbar = O("TopBar", [STRETCH(amin=(0, 1), amax=(1, 1)) | {"pivot": [0.5, 1],
                                                               "sizeDelta": [0, 110]}], [
        phone(button("Profile", (170, -55), (290, 84), NAVY, [menu_op(I, "ShowProfile")], [
            O("Avatar", [RT((-100, 0), (68, 68)), IMG("#ffffff", "avatar_0", ray=False, aspect=True)],
              id=I["profileImg"]),
            O("Name", [RT((36, 0), (200, 60)), TXT("Player Name", 26, "#ffffff", "MiddleLeft"),
                       OUTLINE(2)], id=I["profileName"]),
        ], anchor=(0, 1))),
        phone(button("Daily", (-300, -55), (100, 86), ORANGE,
               [SETACTIVE(I["daily"], True), B(I["calendar"], "DailyRewards", "Refresh")], [
                   icon("icon_gift", (0, 4), (52, 52)),
                   O("Badge", [RT((40, 34), (34, 34)), IMG(RED, "circle", ray=False)],
                     [label("!", 24, (0, 1), (30, 30))], id=I["badge"], active=False),
               ], anchor=(1, 1), extra=[sound_on(snd["click"])])),
        phone(button("Settings", (-185, -55), (100, 86), BLUE, [SETACTIVE(I["settings"], True)],
                     [icon("icon_settings", (0, 3), (52, 52))], anchor=(1, 1), extra=[sound_on(snd["click"])])),
        phone(button("Exit", (-70, -55), (100, 86), RED, [SETACTIVE(I["exit"], True)],
                     [icon("icon_exit", (0, 3), (50, 50))], anchor=(1, 1),
                     extra=[sound_on(snd["click"]), back_marker()])),
    ], id=I["topbar"])
    return topbar


def main_title(I):
    """The game's name and tagline."""
    title = O("Title", [RT((0, 175), (1000, 200)) | {"minShortSideScale": 1.0}], [
        label("SKYSTUNT", 120, (6, -6), (1000, 140), color="#00000080", name="Shadow", outline=0),
        label("SKYSTUNT", 120, (0, 0), (1000, 140), color="#ffd54a", name="Text", outline=4),
        label("STUNTS ABOVE THE CLOUDS", 28, (0, -82), (900, 40), color="#cfe3ff", name="Tagline"),
    ], id=I["title"])
    return title


def main_play_button(I):
    """The big PLAY button."""
    # PLAY and the daily challenge card share a row: their widths leave a gap between them
    # up to 16:10 screens, where the buttons grow by a ninth against the width.
    play = phone(button("Play", (0, -20), (380, 136), GREEN, [menu_op(I, "PlayBtn")], [
        icon("icon_play", (-112, 2), (70, 70)),
        label("PLAY", 72, (30, 4), (250, 100), outline=3),
    ], id=I["play"]))
    return play


def main_bottom_row(I, snd):
    """How to, rate, more games and the free-coins offer."""
    def round_btn(name, sprite, text, x, color, clicks, extra=()):
        return button(name, (x, 0), (164, 116), color, clicks, [
            icon(sprite, (0, 16), (54, 54)),
            label(text, 22, (0, -34), (160, 34)),
        ], extra=list(extra))

    # Four buttons in 704 units: they fit an upright screen's width at their landscape size.
    bottom = phone(O("BottomRow", [RT((0, 95), (720, 120), anchor=(0.5, 0))], [
        round_btn("Help", "icon_user", "HOW TO", -270, TEAL, [SETACTIVE(I["help"], True)],
                  [sound_on(snd["click"])]),
        round_btn("Rate", "star", "RATE US", -90, PURPLE, [menu_op(I, "RateUs")], [sound_on(snd["click"])]),
        round_btn("MoreGames", "icon_more", "MORE GAMES", 90, BLUE, [menu_op(I, "MoreFunBtn")],
                  [sound_on(snd["click"])]),
        # The offer wall on the menu controller wires this button; its missing-video animation
        # is the note above it, which grows in, stays two seconds and shrinks away.
        button("FreeCoins", (270, 0), (164, 116), ORANGE, [], [
            icon("icon_video", (0, 16), (54, 54)),
            label("+1000", 22, (0, -34), (160, 34)),
            O("NoVideo", [RT((0, 120), (380, 56)), IMG("#000000c0", "panel", ray=False), {
                "type": "Animator", "updateMode": "UnscaledTime", "states": [
                    {"name": "Idle"},
                    {"name": "NoVideoAnim", "length": 2.4, "next": "Idle", "tracks": [
                        {"property": "Scale", "keys": [
                            {"time": 0, "value": [0, 0, 1, 0]}, {"time": 0.2, "value": [1, 1, 1, 0]},
                            {"time": 2.2, "value": [1, 1, 1, 0]}, {"time": 2.4, "value": [0, 0, 1, 0]}]}]}]}],
              [label("No video ready yet, try again soon", 22, (0, 0), (370, 50))],
              id=I["noVideo"], transform={"scale": [0, 0, 1]}),
        ], id=I["offer"], extra=[sound_on(snd["click"])]),
    ], id=I["bottom"]))
    return bottom


def cross_promotion(I):
    """The banner (or framed icon) of another game."""
    promo = O("CrossPromotion", [RT((135, 250), (230, 130), anchor=(0, 0)) | {"minShortSideScale": 1.0}], [
        O("Banner", [STRETCH()], [
            button("Open", (0, 0), (230, 130), "#0d1533e0", [B(I["menu"], "GSF_CrossPromotion", "OpenPromoGame")], [
                label("MORE FUN", 21, (0, 46), (210, 28), color="#ffd54a"),
                O("Icon", [RT((-62, -10), (74, 74)), IMG("#ffffff", ray=False, aspect=True)], id=I["promoIcon"]),
                O("Name", [RT((42, -10), (124, 80)), TXT("", 21, "#ffffff", "MiddleLeft"), OUTLINE(1)],
                  id=I["promoName"]),
            ], sprite="panel"),
        ], id=I["banner"]),
        O("Frame", [STRETCH()], [
            O("Icon", [RT((0, 0), (110, 110)), IMG("#ffffff", ray=False, aspect=True)], id=I["frameIcon"]),
        ], id=I["frame"], active=False),
    ], id=I["promo"])
    return promo


def daily_challenge_card(I, snd):
    """The card that starts the day's level, with PAST DAYS."""
    # The daily challenge, held to the lower right (beside PLAY on a wide screen, under it on an
    # upright one): today's date and theme, the par, the best of the day and the streak; the
    # card starts the day's level, PAST DAYS lists the days before.
    C = I["challenge"]
    challenge = phone(O("DailyChallenge", [RT((-195, 268), (360, 180), anchor=(1, 0)),
                                     {"type": "DailyChallengeCard",
                                      "dateText": ref(I["challengeDate"], component="Text"),
                                      "infoText": ref(I["challengeInfo"], component="Text"),
                                      "streakText": ref(I["challengeStreak"], component="Text"),
                                      "playButton": ref(I["challengeCard"], component="Button"),
                                      "pastPanel": ref(I["past"]), "pastRows": ref(I["pastRows"]),
                                      "loadingPanel": ref(I["loading"]),
                                      "loadProgressText": ref(I["progress"], component="Text"),
                                      "fillBar": ref(I["fill"], component="Image"), "NextScene": "MyGamePlay"}], [
        # A little smaller than PLAY, so that the keyboard's first stop is PLAY (the biggest).
        button("Card", (0, 20), (360, 140), PURPLE, [B(C, "DailyChallengeCard", "PlayToday")], [
            label("DAILY CHALLENGE", 26, (0, 48), (352, 36), color="#ffd54a", name="Title"),
            label("", 23, (0, 16), (352, 32), name="Date", id=I["challengeDate"]),
            label("", 21, (0, -14), (352, 30), name="Info", id=I["challengeInfo"], outline=1),
            label("", 21, (0, -44), (352, 30), color="#ffb35c", name="Streak", id=I["challengeStreak"], outline=1),
        ], id=I["challengeCard"], extra=[sound_on(snd["click"])]),
        # Between the card and the bottom row's +1000, touching neither.
        text_button("PastDays", "PAST DAYS", (0, -80), (220, 58), NAVY,
                    [B(C, "DailyChallengeCard", "ShowPast")], size=24, extra=[sound_on(snd["click"])]),
    ], id=C))
    return challenge


def settings_panel(I, snd):
    """Sound, music, vibration, controls and the ghost car."""
    # Settings: five rows, in a window whose top stays below the coins pill drawn over every
    # panel; each toggle holds its on and off indicators. The ghost car's row sits with the
    # on/off rows above the controls (a child after them, so their paths stay), and keeps its
    # switch on itself: it is a preference of this device, not of the saved game.
    def toggle(name, y, op, on_id, off_id, text=None, extra=(), id=None):
        return O(name, [RT((0, y), (620, 80))] + list(extra), [
            label(text or name.upper(), 34, (-150, 0), (300, 60), align="MiddleLeft"),
            button("Toggle", (170, 0), (220, 72), "#ffffff", [op], [
                O("On", [STRETCH(), IMG(GREEN, "button", ray=False)], [label("ON", 32, (0, 3), (200, 60))],
                  id=on_id),
                O("Off", [STRETCH(), IMG(GREY, "button", ray=False)], [label("OFF", 32, (0, 3), (200, 60))],
                  id=off_id),
            ], extra=[sound_on(snd["click"])]),
        ], id=id)

    def side(name, x, op, on_id, off_id):
        return button(name, (x, 0), (150, 72), "#ffffff", [menu_op(I, op)], [
            O("On", [STRETCH(), IMG(GREEN, "button", ray=False)], [label(name.upper(), 28, (0, 3), (140, 60))],
              id=on_id),
            O("Off", [STRETCH(), IMG(GREY, "button", ray=False)], [label(name.upper(), 28, (0, 3), (140, 60))],
              id=off_id),
        ], extra=[sound_on(snd["click"])])

    settings = blocker("SettingsPanel", I["settings"], [
        window("Window", I["settingsWin"], (760, 610), WINDOW, "SETTINGS", [
            toggle("Sound", 165, menu_op(I, "AdjustSound"), I["soundOn"], I["soundOff"]),
            toggle("Music", 85, menu_op(I, "AdjustMusic"), I["musicOn"], I["musicOff"]),
            toggle("Vibration", 5, menu_op(I, "AdjustVibration"), I["vibOn"], I["vibOff"]),
            O("Controls", [RT((0, -155), (620, 80))], [
                label("CONTROLS", 34, (-150, 0), (300, 60), align="MiddleLeft"),
                side("Left", 95, "LeftControls", I["leftOn"], I["leftOff"]),
                side("Right", 250, "RightControls", I["rightOn"], I["rightOff"]),
            ]),
            toggle("Ghost", -75, B(I["ghost"], "GhostSwitch", "Toggle"), I["ghostOn"], I["ghostOff"],
                   text="GHOST CAR", id=I["ghost"],
                   extra=[{"type": "GhostSwitch", "on": ref(I["ghostOn"]), "off": ref(I["ghostOff"])}]),
            text_button("Done", "DONE", (0, -247), (240, 76), GREEN, [SETACTIVE(I["settings"], False)],
                        extra=[sound_on(snd["click"])]),
            close_button([SETACTIVE(I["settings"], False)], snd["click"], (340, 265)),
        ], pos=(0, -48)),
    ], extra=[pop_in([I["settingsWin"]], time=0.3)])
    return settings


def profile_panel(I, snd):
    """The avatar and the player's name."""
    avatars = [button(f"Avatar{i + 1}", (-375 + 92 * i, -140), (84, 84), "#ffffff",
                      [menu_op(I, "SelectAvatar", i)], [icon(AVATARS[i], (0, 0), (72, 72))],
                      sprite="circle") for i in range(4)]
    profile = blocker("ProfilePanel", I["profilePanel"], [
        window("Window", I["profileWin"], (900, 520), WINDOW, "PROFILE", [
            O("Preview", [RT((-240, 40), (180, 180)), IMG("#ffffff", "avatar_0", ray=False, aspect=True)],
              id=I["replaceable"]),
            label("CHOOSE AN AVATAR", 28, (-240, -80), (360, 38), color="#cfe3ff"),
            *avatars,
            label("YOUR NAME", 30, (190, 110), (380, 50)),
            O("NameField", [RT((190, 30), (400, 84)), IMG("#ffffff", "panel"),
                            {"type": "InputField", "characterLimit": 14,
                             "textComponent": ref(I["inputName"], component="Text"),
                             "placeholder": ref(I["placeholder"], component="Text"),
                             "counter": ref(I["nameCount"], component="Text")}], [
                O("Placeholder", [STRETCH(12), TXT("Type your name", 30, "#8a93a8", "MiddleLeft", bold=False)],
                  id=I["placeholder"]),
                O("Text", [STRETCH(12), TXT("", 34, "#17224a", "MiddleLeft")], id=I["inputName"]),
            ], id=I["input"]),
            # How much of the name's limit is used: a full field says so instead of
            # dropping keystrokes unseen.
            label("0/14", 28, (322, -36), (130, 34), color="#cfe3ff", align="MiddleRight",
                  name="NameCount", id=I["nameCount"]),
            text_button("Create", "SAVE PROFILE", (190, -120), (380, 96), GREEN, [menu_op(I, "CreateProfile")], size=32),
            close_button([SETACTIVE(I["profilePanel"], False), SETACTIVE(I["menuPanel"], True)],
                         snd["click"], (390, 220)),
        ]),
    ], extra=[pop_in([I["profileWin"]], time=0.3)])
    return profile


def help_panel(I, snd):
    """How to play. Keys stand in brackets after the controls they work, so that a touch
    screen (TouchText) can leave them out. Wide, the lines are broken by hand (a word left alone
    on a line looks unfinished); upright, the window is tall and the text wraps."""
    win = window("Window", I["helpWin"], (960, 580), WINDOW, "HOW TO PLAY", [
        upright(O("Text", [RT((0, 10), (900, 380)), TXT(
            "Drive from the start to the finish flag.\n"
            "Hold the gas pedal (Up / W) to drive.\n"
            "The brake pedal (Down / S) slows you, then reverses.\n"
            "In the air, the tilt buttons (Q / E) turn the car,\n"
            "where a level allows it.\n"
            "Dead zones and hurdles cost a life; checkpoints bring you back.\n"
            "Finishing pays coins, plus air time and a time bonus.\n"
            "Spend coins on new vehicles; come back daily for rewards.\n"
            "The pause button (Esc) pauses the drive.",
            30, "#ffffff", "MiddleCenter", bold=False) | {"lineSpacing": 1.12}, OUTLINE(1), {"type": "TouchText"}]),
            pos=(0, 30), size=(600, 660)),
        upright(text_button("Ok", "GOT IT", (0, -225), (260, 84), GREEN, [SETACTIVE(I["help"], False)],
                            extra=[sound_on(snd["click"]), back_marker()]), pos=(0, -375)),
    ])
    upright(win, size=(660, 900), floor=1.0)
    upright(win["children"][0], pos=(0, 900 / 2 - 48))  # the title bar
    help_screen = blocker("HelpScreen", I["help"], [win], extra=[pop_in([I["helpWin"]], time=0.3)])
    return help_screen


def exit_panel(I, snd):
    """Quit or stay."""
    exit_dialog = blocker("ExitDialogue", I["exit"], [
        window("Window", I["exitWin"], (680, 380), WINDOW, "QUIT?", [
            label("Leave Skystunt for now?", 34, (0, 40), (600, 60)),
            text_button("Yes", "YES", (-140, -100), (220, 90), RED, [menu_op(I, "Exit")],
                        extra=[sound_on(snd["click"])]),
            text_button("No", "NO", (140, -100), (220, 90), GREEN, [SETACTIVE(I["exit"], False)],
                        extra=[sound_on(snd["click"]), back_marker()]),
        ]),
    ], extra=[pop_in([I["exitWin"]], time=0.3)])
    return exit_dialog


def daily_reward_panel(I, snd):
    """The seven days' prizes and the claim button; returns the panel and the prizes."""
    prizes = [("Coins", 100, "coin"), ("Coins", 200, "coin"), ("Coins", 500, "icon_gift"),
              ("Coins", 300, "coin"), ("Coins", 400, "coin"), ("Coins", 600, "coin"),
              ("Coins", 1000, "icon_gift")]
    cells = []
    for i, (unit, amount, sprite) in enumerate(prizes):
        # Two rows (days 1-4, then 5-7), so the window fits an upright screen at a size where
        # its labels stay readable.
        x, y = (-270 + 180 * i, 95) if i < 4 else (-180 + 180 * (i - 4), -90)
        cells.append(O(f"Day{i + 1}", [RT((x, y), (166, 170)), IMG("#29407a", "panel", ray=False)], [
            label(f"DAY {i + 1}", 26, (0, 60), (150, 36), name="Title"),
            O("Prize", [RT((0, 6), (62, 62)), IMG("#ffffff", sprite, ray=False, aspect=True)]),
            label(str(amount), 30, (0, -50), (150, 40), color="#ffd54a", name="Amount"),
            O("Claimed", [STRETCH(), IMG("#00000088", "panel", ray=False)],
              [icon("icon_check", (0, 8), (80, 80), color="#6cff8f")], active=False),
        ]))
    reward_panel = O("RewardPanel", [STRETCH(), IMG("#050a1ce0", ray=True)], [
        O("Box", [RT((0, 0), (720, 380)) | {"minShortSideScale": 660.0 / 720}, IMG("#2c4a90", "panel")], [
            O("Picture", [RT((0, 70), (120, 120)), IMG("#ffffff", "coin", ray=False, aspect=True)],
              id=I["rewardImage"]),
            O("Text", [RT((0, -30), (680, 70)), TXT("", 32), OUTLINE(2)], id=I["rewardText"]),
            text_button("Great", "GREAT!", (0, -125), (260, 84), GREEN, [SETACTIVE(I["rewardPanel"], False)],
                        extra=[sound_on(snd["click"]), back_marker()]),
        ], id=I["rewardBox"]),
    ], id=I["rewardPanel"], active=False)
    daily = blocker("DailyPanel", I["daily"], [
        window("Window", I["dailyWin"], (760, 640), WINDOW, "DAILY REWARD", [
            O("Days", [RT((0, 0), (720, 380))], cells, id=I["days"]),
            O("Status", [RT((0, -202), (700, 44)), TXT("", 28, "#cfe3ff"), OUTLINE(1)], id=I["status"]),
            text_button("Claim", "CLAIM", (0, -265), (300, 84), GREEN, [B(I["calendar"], "DailyRewards", "Claim")],
                        id=I["claim"]),
            close_button([SETACTIVE(I["daily"], False)], snd["click"], (340, 290)),
        ]),
        # Over the whole screen, not only the window: the window's close button stands out
        # of it and would show undimmed.
        reward_panel,
    ], extra=[pop_in([I["dailyWin"]], time=0.3)])
    return daily, prizes


def past_days_panel(I, snd):
    """The five days before today, each a row that replays its day."""
    C = I["challenge"]
    # The five days before today, yesterday first; each row replays its day (or has it made).
    # Rows and their text keep a thumb's size on the smallest screens.
    rows = [button(f"Day{i + 1}", (0, 160 - 90 * i), (820, 82), "#29407a",
                   [B(C, "DailyChallengeCard", "PlayPast", i)],
                   [label("", 29, (0, 2), (800, 72), name="Label", outline=1)], extra=[sound_on(snd["click"])])
            for i in range(5)]
    past = blocker("PastDaysPanel", I["past"], [
        window("Window", I["pastWin"], (900, 600), WINDOW, "PAST DAYS", [
            O("Rows", [RT((0, -30), (860, 460))], rows, id=I["pastRows"]),
            close_button([SETACTIVE(I["past"], False)], snd["click"], (410, 260)),
        ]),
    ], extra=[pop_in([I["pastWin"]], time=0.3)])
    return past


def main_menu_controller(I, snd, prizes):
    """The menu's controller, cross promotion, offer wall and daily rewards."""
    settings_props = {k: ref(I[v]) for k, v in (
        ("soundOn", "soundOn"), ("soundOff", "soundOff"), ("musicOn", "musicOn"), ("musicOff", "musicOff"),
        ("vibrationOn", "vibOn"), ("vibrationOff", "vibOff"), ("leftControlOn", "leftOn"),
        ("leftControlOff", "leftOff"), ("rightControlOn", "rightOn"), ("rightControlOff", "rightOff"))}
    controller = O("MenuController", [
        {"type": "GSF_MainMenu", "playerAvatars": AVATARS, "settingsProps": settings_props,
         "menu_UI": {
             "profileImg": ref(I["profileImg"], component="Image"),
             "ReplaceableAvatar": ref(I["replaceable"], component="Image"),
             "fillBar": ref(I["fill"], component="Image"),
             "profileName": ref(I["profileName"], component="Text"),
             "inputName": ref(I["inputName"], component="Text"),
             "totalCoins": ref(I["coins"], component="Text"),
             "loadProgressText": ref(I["progress"], component="Text"),
             "HelpScreen": ref(I["help"]), "profilePanel": ref(I["profilePanel"]),
             "menuPanel": ref(I["menuPanel"]), "ExitDialogue": ref(I["exit"]),
             "loadingPanel": ref(I["loading"])},
         "NextScene": "MyPlayerSelection", "SequenceID": 0,
         "bgMusic": ref(snd["music"], component="AudioSource"),
         "defaultBtn_SFX": ref(snd["click"], component="AudioSource"),
         "playBtn_SFX": ref(snd["play"], component="AudioSource")},
        {"type": "GSF_CrossPromotion", "EnabePromotion": True, "Developr": "Tamblor", "PromoType": "Banner",
         "RepeatRate": 5, "PromotionPanel": ref(I["promo"]), "BannerPanel": ref(I["banner"]),
         "FramePanel": ref(I["frame"]), "Icon_banner": ref(I["promoIcon"], component="Image"),
         "Icon_frame": ref(I["frameIcon"], component="Image"), "Name_banner": ref(I["promoName"], component="Text")},
        {"type": "GSF_OfferWall", "SequenceID": 5, "videosProperties": [
            {"rewardType": "coinsBoost", "rewardPanel": None, "AdVideoBtn": ref(I["offer"], component="Button")}]},
    ], [
        O("DailyRewards", [
            {"type": "GSF_DailyReward", "panelReward": ref(I["rewardPanel"]),
             "textReward": ref(I["rewardText"], component="Text"),
             "imageReward": ref(I["rewardImage"], component="Image"),
             "totalCoins": ref(I["coins"], component="Text")},
            {"type": "DailyRewards", "prizes": [{"unit": u, "reward": r, "sprite": s} for u, r, s in prizes],
             "dayCells": ref(I["days"]), "claimButton": ref(I["claim"], component="Button"),
             "statusText": ref(I["status"], component="Text"), "badge": ref(I["badge"]),
             "todayColor": "#ff7a1a"},
        ], id=I["calendar"], layer=None),
    ], id=I["menu"], layer=None)
    return controller


def main_menu():
    reset_ids()
    audio, snd = sounds()
    I = {k: new_id(k) for k in (
        "menu", "canvas", "menuPanel", "profilePanel", "settings", "help", "exit", "daily",
        "loading", "fill", "progress", "coins", "profileImg", "replaceable", "profileName",
        "inputName", "input", "placeholder", "soundOn", "soundOff", "musicOn", "musicOff",
        "vibOn", "vibOff", "leftOn", "leftOff", "rightOn", "rightOff", "promo", "banner",
        "frame", "promoIcon", "promoName", "frameIcon", "days", "claim", "status", "badge",
        "rewardPanel", "rewardText", "rewardImage", "calendar", "offer", "noVideo",
        "title", "play", "topbar", "bottom", "settingsWin", "profileWin", "helpWin", "exitWin",
        "dailyWin", "rewardBox", "ghost", "ghostOn", "ghostOff",
        "challenge", "challengeCard", "challengeDate", "challengeInfo", "challengeStreak", "past", "pastWin",
        "pastRows")}
    # Added later: named apart from the counter so that the other ids stay as they were.
    I["nameCount"] = "nameCount"
    # In this order: a button without an id takes the next one, so the order fixes the ids.
    parts = [main_top_bar(I, snd), main_title(I), main_play_button(I),
             main_bottom_row(I, snd), cross_promotion(I), daily_challenge_card(I, snd)]
    menu_panel = O("MenuPanel", [STRETCH(), pop_in([I["title"], I["play"], I["bottom"], I["topbar"]],
                                                   delay=0.08, time=0.35),
                                 {"type": "PositionManager"}], parts, id=I["menuPanel"])
    settings = settings_panel(I, snd)
    profile = profile_panel(I, snd)
    help_screen = help_panel(I, snd)
    exit_dialog = exit_panel(I, snd)
    daily, prizes = daily_reward_panel(I, snd)
    past = past_days_panel(I, snd)
    hud = O("CoinsHud", [STRETCH()], [phone(coins_pill(I["coins"], pos=(140, -145)))])

    canvas = O("MainMenu", [{"type": "Canvas"}, {"type": "RectTransform"}, {"type": "KeyboardNavigation"}], [
        gradient("Background", "#0b1a4a", "#3f7fe0"),
        # Opaque clouds a shade lighter than the sky behind them: translucent full-size images
        # cost a software renderer several milliseconds a frame.
        O("Clouds", [STRETCH()], [
            O("Cloud", [RT((x, y), (w, w * 0.375)), IMG(lighter("#3f7fe0", "#0b1a4a", (360 + y) / 720), "cloud", ray=False)])
            for x, y, w in ((-470, 120, 300), (480, 60, 360), (-300, -160, 240), (420, -230, 280))]),
        # The coin counter sits under the dialogs, so their dimming covers it too.
        menu_panel, hud, profile, settings, help_screen, daily, past, exit_dialog,
        loading_panel(I["loading"], I["fill"], I["progress"]),
    ], id=I["canvas"])

    controller = main_menu_controller(I, snd, prizes)
    write_scene(os.path.join(SCENES, "MyMainMenu.scene.json"), [audio, controller, canvas])
    return I


# ------------------------------------------------------------------------- vehicle selection

def catalogue():
    """The vehicles in catalogue order: name, the three stat bars (top speed, acceleration,
    climbing, kept in the saved members playerHealth, playerDamage and playerRange), locked,
    price, body colour and display shape. A vehicle with a price starts locked."""
    with open(os.path.join(ROOT, "content", "vehicles.json")) as f:
        vehicles = json.load(f)["vehicles"]
    rows = []
    for v in vehicles:
        shape = {k: x for k, x in v["display"].items() if k != "colour"}
        s = v["stats"]
        rows.append((v["name"], s["topSpeed"], s["acceleration"], s["climbing"], v["price"] > 0, v["price"],
                     v["display"]["colour"], shape))
    return rows


VEHICLES = catalogue()


def vehicle_model(i, name, colour, shape):
    """A display model from our own primitive meshes."""
    L, H, C, R = shape["length"], shape["height"], shape["cabin"], shape["wheel"]
    lift = shape.get("lift", 0.0)
    base = R * 0.5 + 0.15 + lift
    parts = [("Body", "box", [0, base + H / 2, 0], [1.9, H, L], colour, "Car_Body")]
    if C > 0:
        parts.append(("Cabin", "box", [0, base + H + C / 2, -L * 0.08], [1.6, C, L * 0.45], colour, "Car_Body"))
        parts.append(("Glass", "box", [0, base + H + C / 2, -L * 0.08 + L * 0.225], [1.5, C * 0.8, 0.06],
                      "#9fd8ff", "Car_Glass"))
    if shape.get("wing"):
        parts.append(("Wing", "box", [0, base + H + 0.35, -L / 2 + 0.2], [1.9, 0.08, 0.5], "#222222", "Car_Trim"))
        parts.append(("WingPost", "box", [0, base + H + 0.16, -L / 2 + 0.25], [0.9, 0.32, 0.1], "#222222", "Car_Trim"))
    if shape.get("bar"):
        parts.append(("RollBar", "box", [0, base + H + 0.4, -0.2], [1.7, 0.12, 0.12], "#333333", "Car_Trim"))
        parts.append(("RollBarL", "box", [-0.8, base + H + 0.2, -0.2], [0.12, 0.4, 0.12], "#333333", "Car_Trim"))
        parts.append(("RollBarR", "box", [0.8, base + H + 0.2, -0.2], [0.12, 0.4, 0.12], "#333333", "Car_Trim"))
    if shape.get("bed"):
        parts.append(("Bed", "box", [0, base + H + 0.15, -L * 0.3], [1.8, 0.3, L * 0.35], "#3b3b3b", "Car_Trim"))
    if lift:
        parts.append(("Chassis", "box", [0, base - lift / 2, 0], [1.2, lift, L * 0.8], "#333333", "Car_Trim"))
    parts.append(("Bumper", "box", [0, base + 0.1, L / 2 + 0.05], [1.95, 0.22, 0.12], "#2a2a2a", "Car_Trim"))
    for side in (-1, 1):
        for end in (-1, 1):
            parts.append((f"Wheel{'L' if side < 0 else 'R'}{'F' if end > 0 else 'B'}", "cylinder",
                          [side * 1.0, R / 2, end * L * 0.32], [R, 0.35, R], "#1e1e1e", "Car_Trim"))
    kids = []
    for pname, mesh, pos, scale, col, mat in parts:
        rot = [0, 0, 90] if mesh == "cylinder" else [0, 0, 0]
        # One white material tinted per part; the menu model needs no paint slots.
        kids.append(O(pname, [{"type": "MeshRenderer", "mesh": mesh, "materials": ["Display_Paint"], "color": col}],
                      layer=None, transform={"position": pos, "rotation": rot, "scale": scale}))
    return O(f"Vehicle{i + 1}", [{"type": "ModelTurntable", "degreesPerSecond": 22}], kids,
             id=f"vehicle{i + 1}", layer=None, transform={"position": [0, 0, 0], "rotation": [0, 210, 0]})


def stat_row(name, y, fill_id, colour):
    return O(name, [RT((0, y), (330, 70))], [
        label(name.upper(), 24, (-10, 16), (310, 30), align="MiddleLeft"),
        O("Back", [RT((0, -14), (310, 24)), IMG("#00000080", "bar", ray=False)], [
            O("Fill", [STRETCH(3), IMG(colour, "bar", ray=False, filled="Horizontal", fill=0.5)], id=fill_id)]),
    ])


def selection_op(I, method, arg=None):
    """A click that calls the vehicle selection's controller."""
    return B(I["sel"], "GSF_PlayerSelection", method, arg)


def selection_top_bar(I):
    """Back, the title, and the player's profile below them."""
    # Upright screens keep every widget at its landscape size against the short side: the top
    # row holds the back button and the title; the coins and the profile sit in a row below.
    top = O("TopBar", [STRETCH(amin=(0, 1), amax=(1, 1)) | {"pivot": [0.5, 1], "sizeDelta": [0, 110]}], [
        phone(button("Back", (70, -55), (100, 86), RED, [selection_op(I, "BackBtn")], [icon("icon_back", (0, 2), (50, 50))],
                     anchor=(0, 1), extra=[back_marker()])),
        phone(label("CHOOSE YOUR RIDE", 40, (0, -55), (440, 70), anchor=(0.5, 1))),
        phone(O("Profile", [RT((-170, -145), (290, 84), anchor=(1, 1)), IMG(NAVY, "panel", ray=False)], [
            O("Avatar", [RT((-100, 0), (68, 68)), IMG("#ffffff", "avatar_0", ray=False, aspect=True)],
              id=I["profileImg"]),
            O("Name", [RT((36, 0), (200, 60)), TXT("", 26, "#ffffff", "MiddleLeft"), OUTLINE(2)],
              id=I["profileName"]),
        ])),
    ], id=I["top"])
    return top


def selection_arrows(I):
    """The arrows that step through the vehicles, at the screen's edges."""
    arrows = O("Arrows", [STRETCH()], [
        phone(button("Left", (80, 10), (120, 120), BLUE, [selection_op(I, "LeftSelectionBtn")],
                     [icon("arrow_left", (0, 0), (64, 64))], id=I["left"], anchor=(0, 0.5))),
        phone(button("Right", (-80, 10), (120, 120), BLUE, [selection_op(I, "RightSeletionBtn")],
                     [icon("arrow_right", (0, 0), (64, 64))], id=I["right"], anchor=(1, 0.5))),
    ], id=I["arrows"])
    return arrows


def selection_stats(I):
    """The vehicle's three stat bars."""
    # Held just under the left arrow from the middle of the screen's left edge, so the arrow
    # stays clear of it both on wide screens and on upright ones.
    stats = O("Stats", [RT((200, -210), (360, 250), anchor=(0, 0.5)) | {"minShortSideScale": 1.0},
                        IMG("#0d1533b0", "panel", ray=False)], [
        stat_row("Top speed", 75, I["health"], GREEN),
        stat_row("Acceleration", 0, I["damage"], RED),
        stat_row("Climbing", -75, I["range"], BLUE),
    ], id=I["stats"])
    return stats


def selection_bottom_bar(I):
    """The price, BUY and PLAY."""
    bottom = phone(O("BottomBar", [RT((0, 90), (700, 120), anchor=(0.5, 0))], [
        # Clear of BUY (its right edge at 150) and, upright, inside the screen's edge.
        O("CoinSlot", [RT((258, 0), (184, 76)), IMG("#0d1533e0", "panel", ray=False)], [
            O("Price", [RT((32, 2), (118, 60)), TXT("0", 36, "#ffd54a", "MiddleLeft"), OUTLINE(2)]),
            icon("coin", (-60, 0), (50, 50)),
        ], id=I["slot"]),
        text_button("Buy", "BUY", (0, 0), (300, 110), ORANGE, [selection_op(I, "BuyBtn")], size=54, id=I["buy"]),
        text_button("Play", "PLAY", (0, 0), (300, 110), GREEN, [selection_op(I, "PlayLevel")], size=54, id=I["next"]),
    ], id=I["bottom"]))
    return bottom


def buying_popup(I, snd):
    """Buying the vehicle shown with coins."""
    popup = blocker("BuyingPopup", I["popup"], [
        window("Window", I["popupWin"], (700, 420), WINDOW, "UNLOCK VEHICLE", [
            label("Unlock this vehicle for", 32, (0, 80), (640, 50)),
            O("Price", [RT((0, 10), (300, 80))], [
                icon("coin", (-56, 0), (64, 64)),
                O("Amount", [RT((70, 2), (172, 70)), TXT("0", 52, "#ffd54a", "MiddleLeft"), OUTLINE(3)],
                  id=I["required"]),
            ]),
            O("NotEnoughCoins", [RT((0, -58), (640, 40)), TXT("", 28, "#ff6b6b"), OUTLINE(2)],
              id=I["notEnough"], active=False),
            text_button("BuyWithCoins", "BUY", (0, -132), (300, 90), GREEN, [selection_op(I, "BuyWithCoins")], size=44),
            close_button([selection_op(I, "CancelPopup")], snd["click"], (320, 180)),
        ]),
    ], extra=[pop_in([I["popupWin"]], time=0.3)])
    return popup


def vehicle_stage():
    """The sky, sun, camera, podium and the vehicles' display models."""
    models = [vehicle_model(i, v[0], v[6], v[7]) for i, v in enumerate(VEHICLES)]
    stage = [
        O("Sky", [{"type": "RenderSettings", "skyTop": "#14245a", "skyHorizon": "#5d8fe0", "skyBottom": "#22304f",
                   "ambient": "#5a6480", "fogColor": "#5d8fe0", "fogStart": 40, "fogEnd": 120,
                   "shadowDistance": 20, "cloudCover": 0.3}], layer=None),
        O("Sun", [{"type": "Light", "intensity": 1.1}], layer=None, transform={"rotation": [45, -35, 0]}),
        O("Main Camera", [{"type": "Camera", "fieldOfView": 38, "farClipPlane": 300}, {"type": "AudioListener"}],
          layer=None, transform={"position": [0, 3.4, -15.5], "rotation": [10, 0, 0]}),
        O("Podium", [{"type": "MeshRenderer", "mesh": "cylinder", "materials": ["Display_Paint"], "color": "#52649a"}],
          layer=None, transform={"position": [0, -0.12, 0], "scale": [6.2, 0.25, 6.2]}),
        O("PodiumRim", [{"type": "MeshRenderer", "mesh": "cylinder", "materials": ["Display_Paint"], "color": "#ffd54a"}],
          layer=None, transform={"position": [0, -0.22, 0], "scale": [6.6, 0.2, 6.6]}),
        O("Vehicles", [], models, layer=None),
    ]
    return stage


def player_selection_controller(I, snd):
    """The vehicle selection's controller, with every vehicle's stats and price."""
    props = []
    for i, (name, h, d, r, locked, price, colour, shape) in enumerate(VEHICLES):
        props.append({"playerName": name, "playerHealth": h, "playerDamage": d, "playerRange": r,
                      "playerObject": ref(f"vehicle{i + 1}"), "isLocked": locked,
                      "unlockType": "withCoins" if locked else "none", "unlockCoins": price,
                      # The bars are measured figures: saved records take them at every opening.
                      "isCoinBased": locked, "updateNow": True})
    controller = O("SelectionController", [{
        "type": "GSF_PlayerSelection",
        "soundProps": {"bgMusic": ref(snd["music"], component="AudioSource"),
                       "defaultBtnSFX": ref(snd["click"], component="AudioSource"),
                       "nextBtnSFX": ref(snd["play"], component="AudioSource"),
                       "backBtnSFX": ref(snd["back"], component="AudioSource"),
                       "selectionBtnSFX": ref(snd["select"], component="AudioSource"),
                       "purchasingSFX": ref(snd["buy"], component="AudioSource")},
        "uIElements": {"buyBtn": ref(I["buy"], component="Button"), "nextBtn": ref(I["next"], component="Button"),
                       "profileImg": ref(I["profileImg"], component="Image"),
                       "buyingCoinSlot": ref(I["slot"], component="Image"),
                       "loadingFillBar": ref(I["fill"], component="Image"),
                       "profileName": ref(I["profileName"], component="Text"),
                       "requiredCoins": ref(I["required"], component="Text"),
                       "loadProgressText": ref(I["progress"], component="Text"),
                       "totalCoins": ref(I["coins"], component="Text"),
                       "buyingPopup": ref(I["popup"]), "rightBtn": ref(I["right"]), "leftBtn": ref(I["left"]),
                       "loadingPanel": ref(I["loading"]),
                       "notEnoughCoins": ref(I["notEnough"], component="Text")},
        "playerStats": {"healthFill": ref(I["health"], component="Image"),
                        "damageFill": ref(I["damage"], component="Image"),
                        "rangeFill": ref(I["range"], component="Image")},
        "playerAvatars": AVATARS, "playerProps": props,
        "PreviousScene": "MyMainMenu", "NextScene": "MyLevelSelection", "SequenceID": 1,
        "vehicleName": ref(I["name"], component="Text")}], id=I["sel"], layer=None)
    return controller


def player_selection():
    reset_ids()
    audio, snd = sounds()
    I = {k: new_id(k) for k in (
        "sel", "buy", "next", "profileImg", "slot", "fill", "profileName", "required", "progress",
        "coins", "popup", "right", "left", "loading", "health", "damage", "range", "name",
        "top", "bottom", "stats", "popupWin", "arrows", "nameBox", "notEnough")}
    # In this order: a button without an id takes the next one, so the order fixes the ids.
    top = selection_top_bar(I)
    # Upright the podium stands mid-screen, far below the top bar: the name comes down to it.
    name_box = upright(phone(O("NameBox", [RT((0, -230), (620, 80), anchor=(0.5, 1))], [
        O("Name", [STRETCH(), TXT("", 50, "#ffd54a"), OUTLINE(3)], id=I["name"])], id=I["nameBox"])),
        pos=(0, -470))
    arrows = selection_arrows(I)
    stats = selection_stats(I)
    bottom = selection_bottom_bar(I)
    popup = buying_popup(I, snd)
    canvas = O("PlayerSelection", [{"type": "Canvas"}, {"type": "RectTransform"}, {"type": "KeyboardNavigation"},
                                   pop_in([I["top"], I["nameBox"], I["stats"], I["bottom"], I["arrows"]],
                                          delay=0.06, time=0.3)], [
        top, name_box, arrows, stats, bottom,
        O("CoinsHud", [STRETCH()], [phone(coins_pill(I["coins"], pos=(140, -145)))]),
        popup,
        loading_panel(I["loading"], I["fill"], I["progress"]),
    ])
    stage = vehicle_stage()
    controller = player_selection_controller(I, snd)
    write_scene(os.path.join(SCENES, "MyPlayerSelection.scene.json"), [audio] + stage + [controller, canvas])


# --------------------------------------------------------------------------- level selection

# From content/modes.json: title, card colour, level colour, theme art (the mode's name), the
# hint on its lock, and its level count (its files).
MODES = [(m["title"], m["card"], m["levels"], m["name"]) for m in modes()]
LOCK_HINTS = [m["lockHint"] for m in modes()]
LEVEL_COUNTS = [level_count(m["name"]) for m in modes()]
COLUMNS = 5  # level buttons per row; two rows fill the window, more rows shrink to fit
# On a tall screen (a phone held upright) the grid has three columns and grows to the width:
# buttons a thumb can press and labels that can be read, 170 units apart either way.
UPRIGHT_COLUMNS, UPRIGHT_PITCH, UPRIGHT_GROWTH = 3, 170, 1.25


def theme_art(kind):
    """A small picture of the mode on its card, from shapes."""
    if kind == "island":
        parts = [O("Sky", [STRETCH(), IMG("#7fd3ff", "panel", ray=False)]),
                 O("Sun", [RT((120, 60), (90, 90)), IMG("#fff176", "circle", ray=False)]),
                 O("Sea", [RT((0, -75), (440, 80)), IMG("#1565c0", "panel", ray=False)]),
                 O("Sand", [RT((-40, -62), (280, 90)), IMG("#f4d58d", "circle", ray=False)]),
                 O("Trunk", [RT((-40, -5), (16, 120)), IMG("#8d5a2b", ray=False)],
                   transform={"rotation": [0, 0, -8]}),
                 O("Leaves", [RT((-32, 55), (130, 50)), IMG("#2e7d32", "circle", ray=False)])]
    elif kind == "desert":
        parts = [O("Sky", [STRETCH(), IMG("#ffcc80", "panel", ray=False)]),
                 O("Sun", [RT((-120, 50), (110, 110)), IMG("#fff59d", "circle", ray=False)]),
                 O("Cactus", [RT((130, -20), (22, 90)), IMG("#2e7d32", "bar", ray=False)]),
                 O("Dune1", [RT((-95, -72), (250, 86)), IMG("#e6a04a", "circle", ray=False)]),
                 O("Dune2", [RT((100, -78), (250, 74)), IMG("#d1842c", "circle", ray=False)])]
    elif kind == "mountain":
        parts = [O("Sky", [STRETCH(), IMG("#b0c4de", "panel", ray=False)]),
                 O("Peak1", [RT((-90, -30), (260, 200)), IMG("#607d8b", "peak", ray=False)]),
                 O("Peak2", [RT((90, -50), (240, 160)), IMG("#455a64", "peak", ray=False)]),
                 O("Snow", [RT((-90, 45), (70, 54)), IMG("#ffffff", "peak", ray=False)])]
    else:
        parts = [O("Sky", [STRETCH(), IMG("#1a0633", "panel", ray=False)]),
                 *[O(f"Star{i}", [RT((x, y), (10, 10)), IMG("#ffffff", "circle", ray=False)])
                   for i, (x, y) in enumerate(((-160, 70), (-60, 90), (40, 60), (150, 85), (110, 20), (-120, 10)))],
                 O("Track1", [RT((-60, -40), (260, 18)), IMG("#e040fb", "bar", ray=False)],
                   transform={"rotation": [0, 0, 20]}),
                 O("Track2", [RT((110, -70), (200, 18)), IMG("#00e5ff", "bar", ray=False)],
                   transform={"rotation": [0, 0, -25]}),
                 label("!", 90, (0, 10), (80, 110), color="#ff5252")]
    return O("Art", [RT((0, 40), (440, 230)), IMG("#00000000", ray=False)], parts)


def level_button_prefab():
    """One level button, written once; the grids place instances of it. The badge is a star
    until the level's own thumbnail is drawn, when the grid first opens; a level that cannot be
    drawn keeps the star. Each instance overrides the fields that level_button() sets."""
    badge = icon("star", (0, 34), (44, 44), color="#ffffffb0", name="Badge")
    badge["components"].append({"type": "LevelThumbnail", "level": "island/01",
                                "pictureSize": [132, 72], "picturePosition": [0, 24]})
    return button("LevelButton", (0, 0), (150, 150), "#ffffff", [], [
        badge,
        O("Label", [RT((0, -34), (146, 40)), TXT("LEVEL 01", 28), OUTLINE(2)]),
        label("1", 28, (50, 50), (44, 34), name="Number", color="#ffffffa0", outline=0),
        O("Lock", [STRETCH(), IMG("#000000a0", "panel", ray=False)], [icon("lock", (0, 28), (54, 54))]),
    ], id="button", sprite="panel")


def grid_rows(count):
    return max(2, -(-count // COLUMNS))


def upright_rows(count):
    return -(-count // UPRIGHT_COLUMNS)


def upright_grid_size():
    # Four rows: more levels shrink with the scale the wide grid gives them, which is enough.
    return [UPRIGHT_PITCH * UPRIGHT_COLUMNS - 20, UPRIGHT_PITCH * 4 - 20]


def upright_place(i, count):
    """Where button i sits in the upright grid: rows of three from the top, the last row
    centred when it is short."""
    row, col = divmod(i, UPRIGHT_COLUMNS)
    in_row = min(UPRIGHT_COLUMNS, count - row * UPRIGHT_COLUMNS)
    x, y = UPRIGHT_PITCH * (col - (in_row - 1) / 2), UPRIGHT_PITCH * ((upright_rows(count) - 1) / 2 - row)
    return [int(v) if v == int(v) else v for v in (x, y)]


def level_button(i, colour, mode, count):
    top = 80 * (grid_rows(count) - 1)
    return {"prefab": "menus/LevelButton", "id": new_id("b"), "name": f"Level{i + 1}", "overrides": {
        "": {"RectTransform": {"anchoredPosition": [-340 + 170 * (i % COLUMNS), top - 160 * (i // COLUMNS)],
                               "upright": {"anchoredPosition": upright_place(i, count)}},
             "Image": {"color": colour}},
        "Badge": {"LevelThumbnail": {"level": f"{mode}/{i + 1:02d}"}},
        "Label": {"Text": {"text": f"LEVEL {i + 1:02d}"}},
        "Number": {"Text": {"text": str(i + 1)}}}}


def level_op(I, method, arg=None):
    """A click that calls the level selection's controller."""
    return B(I["ls"], "GSF_LevelSelection", method, arg)


def mode_cards(I, snd, grid_ids, panel_ids):
    """One card for each mode, opening its grid of levels."""
    mode_panels = []
    for m, (name, card, level_colour, art) in enumerate(MODES):
        card_obj = button("Card", (0, 0), (460, 420), card,
                          [SETACTIVE(I["modes"], False), SETACTIVE(grid_ids[m], True), level_op(I, "CheckLevelStatus")], [
                              theme_art(art),
                              label(name, 54, (0, -120), (440, 70), name="Name", outline=3),
                              label(f"{LEVEL_COUNTS[m]} LEVELS", 22, (-125, -175), (180, 34), name="Levels",
                                    color="#ffffffc0"),
                              label(f"0/{LEVEL_COUNTS[m]}", 30, (125, -175), (180, 40), name="Progress",
                                    color="#ffd54a"),
                              O("Lock", [STRETCH(), IMG("#000000b0", "panel", ray=False)], [
                                  icon("lock", (0, 40), (110, 110)),
                                  label(LOCK_HINTS[m], 22, (0, -60), (480, 34), name="Hint"),
                              ]),
                          ], sprite="panel", extra=[sound_on(snd["select"])])
        mode_panels.append(phone(O(f"Mode{m + 1}", [RT((0, -20), (460, 420))], [card_obj], id=panel_ids[m])))
    return mode_panels


def modes_view(I, snd, mode_panels):
    """The carousel of mode cards, with back, the arrows and SPECIAL EVENTS."""
    view = O("ModesView", [STRETCH(), pop_in([I["carousel"]], time=0.3)], [
        phone(button("Back", (70, -55), (100, 86), RED, [level_op(I, "BackBtn")], [icon("icon_back", (0, 2), (50, 50))],
                     anchor=(0, 1), extra=[back_marker()])),
        phone(label("SELECT MODE", 46, (0, -55), (440, 70), anchor=(0.5, 1))),
        O("Carousel", [STRETCH()], mode_panels + [
            # Narrow and near the edges: upright, the card spans all but 130 units of the width.
            phone(button("Left", (62, -20), (100, 120), BLUE, [level_op(I, "SwitchMode", -1)],
                         [icon("arrow_left", (0, 0), (64, 64))], id=I["left"], anchor=(0, 0.5),
                         extra=[sound_on(snd["select"])])),
            phone(button("Right", (-62, -20), (100, 120), BLUE, [level_op(I, "SwitchMode", 1)],
                         [icon("arrow_right", (0, 0), (64, 64))], id=I["right"], anchor=(1, 0.5),
                         extra=[sound_on(snd["select"])])),
        ], id=I["carousel"]),
        phone(text_button("Events", "SPECIAL EVENTS", (-190, 70), (330, 86), PURPLE, [level_op(I, "SpecialEvents")],
                          size=28, anchor=(1, 0), id=I["events"])),
    ], id=I["modes"])
    return view


def level_grids(I, snd, grid_ids, container_ids):
    """One grid of level buttons for each mode, each with back and PLAY."""
    grids = []
    for m, (name, card, level_colour, art) in enumerate(MODES):
        count = LEVEL_COUNTS[m]
        levels = [level_button(i, level_colour, art, count) for i in range(count)]
        fit = 2 / grid_rows(count)
        fit_scale = {"scale": [fit, fit, 1]} if fit < 1 else None
        win_id = new_id("gridwin")
        grids.append(O(f"{name.title()}Levels", [STRETCH(), pop_in([win_id], time=0.3)], [
            phone(button("Back", (70, -55), (100, 86), RED, [SETACTIVE(grid_ids[m], False), SETACTIVE(I["modes"], True)],
                         [icon("icon_back", (0, 2), (50, 50))], anchor=(0, 1),
                         extra=[sound_on(snd["back"]), back_marker()])),
            phone(label(f"{name} LEVELS", 40, (0, -55), (460, 64), anchor=(0.5, 1))),
            # As large as the width allows on narrow screens; on wide ones it sits between the
            # coins above (they end 180 units under the top) and the play button below (it
            # reaches 127 units over the bottom). On tall ones it turns into three columns
            # (see upright_place).
            O("Window", [RT((0, -15), (900, 370)) | {
                "minShortSideScale": 660.0 / 900,
                # A little under the middle: the coins sit above it on a short phone.
                "upright": {"anchoredPosition": [0, -20], "sizeDelta": [w + 40 for w in upright_grid_size()],
                            "minShortSideScale": UPRIGHT_GROWTH}},
                IMG(card, "panel")], [
                O("Levels", [RT((0, 0), (880, 350)) | {"upright": {"sizeDelta": upright_grid_size()}}], levels,
                  id=container_ids[m], transform=fit_scale),
            ], id=win_id),
            phone(text_button("Play", "PLAY", (0, 75), (320, 104), GREEN, [level_op(I, "PlayLevel")], size=52,
                              anchor=(0.5, 0))),
        ], id=grid_ids[m], active=False))
    return grids


def special_events(I):
    """The four hand-made events, each bought once; returns the panel and the events."""
    special_levels = []
    specials = [("EVENT 1", 1500), ("EVENT 2", 2500), ("EVENT 3", 4000), ("EVENT 4", 6000)]
    special_ids = [new_id("special") for _ in specials]
    for n, (name, price) in enumerate(specials):
        # Upright, two rows of two.
        special_levels.append(upright(button(f"Special{n + 1}", (-390 + 260 * n, 0), (230, 280), PURPLE, [], [
            label(name, 34, (0, 90), (220, 50), name="Name"),
            button("Lock", (0, -10), (200, 150), "#000000a0", [level_op(I, "UnlockBtn", n)],
                   [icon("lock", (0, 20), (70, 70)), label("UNLOCK", 32, (0, -48), (190, 40))], sprite="panel"),
            O("Price", [RT((0, -115), (200, 44)), TXT(str(price), 34, "#ffd54a"), OUTLINE(2)]),
            # Takes the lock's place once the event is owned.
            icon("icon_play", (0, -10), (110, 110), name="PlayIcon", active=False),
        ], id=special_ids[n], sprite="panel"), pos=(-130 + 260 * (n % 2), 155 - 310 * (n // 2))))
    special = O("SpecialLevelPanel", [STRETCH(), pop_in(special_ids, delay=0.06, time=0.3)], [
        phone(label("SPECIAL EVENTS", 40, (0, -55), (440, 70), anchor=(0.5, 1))),
        upright(phone(label("Hand-made tracks, harder than their price suggests.\nBuy them in order, then press one to play.",
                            26, (0, -196), (660, 76), color="#cfe3ff", name="Note", anchor=(0.5, 0.5))),
                pos=(0, -400)),
        # The four cards as one row, as large as the width allows on narrow screens; upright,
        # two rows of two grown to the width, a little over the middle to leave the note room.
        upright(O("Events", [RT((0, 0), (1040, 290)) | {"minShortSideScale": 660.0 / 1040}], special_levels),
                pos=(0, 40), size=(490, 590), floor=1.25),
    ], id=I["special"], active=False)
    return special, specials, special_ids


def unlock_panel(I, snd):
    """Buying an event with coins."""
    unlock = blocker("UnlockPanel", I["unlock"], [
        window("Window", I["unlockWin"], (700, 440), WINDOW, "UNLOCK EVENT", [
            button("CoinOption", (0, -10), (340, 110), GREEN, [level_op(I, "PurchaseWithCoins")], [
                O("Price", [RT((30, 3), (200, 70)), TXT("0", 48, "#ffffff", "MiddleLeft"), OUTLINE(3)]),
                icon("coin", (-100, 0), (64, 64)),
            ]),
            O("NotEnoughCoins", [RT((0, -120), (600, 50)), TXT("NOT ENOUGH COINS", 34, "#ff6b6b"), OUTLINE(2)],
              id=I["notEnough"], active=False),
            label("Buy it with coins", 30, (0, 100), (600, 50)),
            close_button([level_op(I, "CancleBtn")], snd["click"], (320, 190)),
        ]),
    ], extra=[pop_in([I["unlockWin"]], time=0.3)])
    return unlock


def level_selection_controller(I, snd, container_ids, panel_ids, specials, special_ids):
    """The level selection's controller and what it reaches."""
    controller = O("LevelController", [{
        "type": "GSF_LevelSelection",
        "soundProps": {"bgMusic": ref(snd["music"], component="AudioSource"),
                       "defaultBtnSFX": ref(snd["click"], component="AudioSource"),
                       "nextBtnSFX": ref(snd["play"], component="AudioSource"),
                       "backBtnSFX": ref(snd["back"], component="AudioSource"),
                       "selectionBtnSFX": ref(snd["select"], component="AudioSource"),
                       "buyingBtnSFX": ref(snd["buy"], component="AudioSource"),
                       "sameBGMInNextScene": False},
        "levelSelectionUI": {"loadingPanel": ref(I["loading"]), "normalLevelPanel": ref(I["normal"]),
                             "specialLevelPanel": ref(I["special"]), "unlockPanel": ref(I["unlock"]),
                             "eventsBtn": ref(I["events"]), "levelsBtn": ref(I["levels"]),
                             "leftBtn": ref(I["left"]), "rightBtn": ref(I["right"]),
                             "defaultImage": "panel", "currentImage": "panel_outline",
                             "loadProgressText": ref(I["progress"], component="Text"),
                             "totalCoins": ref(I["coins"], component="Text"),
                             "notEnoughCoins": ref(I["notEnough"], component="Text"),
                             "barFill": ref(I["fill"], component="Image")},
        "levelProps": {"islandLevels": ref(container_ids[0]), "desertLevels": ref(container_ids[1]),
                       "mountainLevels": ref(container_ids[2]), "impossibleLevels": ref(container_ids[3])},
        "modePanels": [ref(p) for p in panel_ids],
        "specialLevelProps": [{"gamelLevel": ref(special_ids[n], component="Button"), "isLocked": True,
                               "unlockType": "withCoins", "unlockCoins": price, "isCoinBased": True}
                              for n, (name, price) in enumerate(specials)],
        "PreviousScene": "MyPlayerSelection", "NextScene": "MyGamePlay", "SequenceID": 2,
        "LoadingSequence": False, "LoadingSequenceID": 4}], id=I["ls"], layer=None)
    return controller


def level_selection():
    reset_ids()
    audio, snd = sounds()
    I = {k: new_id(k) for k in (
        "ls", "loading", "normal", "special", "unlock", "events", "levels", "left", "right", "fill",
        "progress", "coins", "coinsPill", "notEnough", "modes", "unlockWin", "carousel")}
    grid_ids = [new_id("grid") for _ in MODES]
    container_ids = [new_id("levels") for _ in MODES]
    panel_ids = [new_id("mode") for _ in MODES]
    # In this order: a button without an id takes the next one, so the order fixes the ids.
    modes = modes_view(I, snd, mode_cards(I, snd, grid_ids, panel_ids))
    normal = O("NormalLevelPanel", [STRETCH()], [modes] + level_grids(I, snd, grid_ids, container_ids),
               id=I["normal"])
    special, specials, special_ids = special_events(I)
    levels_btn = phone(text_button("LevelsBtn", "BACK TO LEVELS", (190, 70), (330, 86), BLUE, [level_op(I, "NormalLevels")],
                                   size=28, anchor=(0, 0), id=I["levels"], active=False, extra=[back_marker()]))

    unlock = unlock_panel(I, snd)
    canvas = O("LevelSelection", [{"type": "Canvas"}, {"type": "RectTransform"}, {"type": "KeyboardNavigation"}], [
        gradient("Background", "#10205a", "#4a8be8"),
        normal, special, levels_btn,
        O("CoinsHud", [STRETCH()], [phone(coins_pill(I["coins"], pos=(140, -145), id=I["coinsPill"]))]),
        unlock,
        loading_panel(I["loading"], I["fill"], I["progress"]),
    ])
    controller = level_selection_controller(I, snd, container_ids, panel_ids, specials, special_ids)
    write_scene(os.path.join(SCENES, "MyLevelSelection.scene.json"), [audio, controller, canvas])
    os.makedirs(PREFABS, exist_ok=True)
    write_json(os.path.join(PREFABS, "LevelButton.prefab.json"), level_button_prefab())


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description="Writes the menu scenes and their prefabs.")
    ap.add_argument("--out", default=ROOT, help="the folder to write below (default: the repository)")
    out = ap.parse_args().out
    SCENES = os.path.join(out, "content", "scenes")
    PREFABS = os.path.join(out, "content", "prefabs", "menus")
    os.makedirs(SCENES, exist_ok=True)
    main_menu()
    player_selection()
    level_selection()
    print("wrote MyMainMenu, MyPlayerSelection and MyLevelSelection")
