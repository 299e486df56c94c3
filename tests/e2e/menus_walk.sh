#!/usr/bin/env bash
# A first evening with the menus, from a fresh data folder: agree to consent, pass the splash,
# turn the music off in the settings, create a profile, take the free-coins video and the first
# daily reward, buy the second vehicle, choose it, open the level selection and start island
# level 1, arriving in the gameplay scene; drive it to the finish on the gas alone and go on to
# level 2 from the success panel. Then the save file must hold every change, the level's reward
# as its level file gives it.
set -euo pipefail
bin=${1:?usage: menus_walk.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

data="$work/data"
cat > "$work/walk.txt" <<'SCRIPT'
expect-scene Consent
frames 2
click ConsentScreen/Dialog/Agree
frames 1
expect-scene MySplashScreen
wait 5.5
expect-scene MyMainMenu
wait 1
# Esc asks before quitting, and Esc again closes the question
press escape
release escape
wait 0.5
dump
press escape
release escape
frames 2
# settings: music off, and the indicator shows it
click MainMenu/MenuPanel/TopBar/Settings
wait 0.5
click MainMenu/SettingsPanel/Window/Music/Toggle
dump
click-text DONE
wait 0.5
# a profile with a typed name and the third avatar
click MainMenu/MenuPanel/TopBar/Profile
wait 0.5
click MainMenu/ProfilePanel/Window/Avatar3
click MainMenu/ProfilePanel/Window/NameField
frames 1
type Ace rider
frames 1
click-text SAVE PROFILE
wait 0.5
# coins: the free-coins video (1000) and the first daily reward (100)
click MainMenu/MenuPanel/BottomRow/FreeCoins
wait 7
click MainMenu/MenuPanel/TopBar/Daily
wait 0.5
click-text CLAIM
frames 2
click-text GREAT!
click MainMenu/DailyPanel/Window/Close
wait 0.5
click-text PLAY
wait 2
expect-scene MyPlayerSelection
wait 1
# the second vehicle costs 1000
click PlayerSelection/Arrows/Right
wait 0.3
click-text BUY
wait 0.5
click PlayerSelection/BuyingPopup/Window/BuyWithCoins
wait 0.3
click-text PLAY
wait 2
expect-scene MyLevelSelection
wait 1
click LevelSelection/NormalLevelPanel/ModesView/Carousel/Mode1/Card
wait 1
click LevelSelection/NormalLevelPanel/IslandLevels/Window/Levels/Level1
click-text PLAY
wait 3
dump
# island level 1: start, hold the gas to the finish, then Next
click GameplayCanvas/InstructionPanel/Box/Play
wait 1
axis Vertical 1
wait 20
dump
click-text Next
wait 3
dump
SCRIPT
"$bin" --headless --date 2026-05-01 --data-dir "$data" --script "$work/walk.txt" > "$work/walk.log" 2>&1 ||
  { cat "$work/walk.log" >&2; fail "the walk script"; }

# Any error is a failure.
if grep -q '^\[error\]' "$work/walk.log"; then
  cat "$work/walk.log" >&2
  fail "the walk logged an error"
fi
grep -q '^MainMenu/ExitDialogue/Window/No \[button\]$' "$work/walk.log" || fail "Esc did not open the exit dialogue"
grep -q '^MainMenu/ExitDialogue (inactive)$' "$work/walk.log" || fail "the second Esc did not close it"
grep -q '^MainMenu/SettingsPanel/Window/Music/Toggle/Off$' "$work/walk.log" ||
  fail "the music indicator did not show off"
grep -q "Level selection: loading 'MyGamePlay' for mode 0 level 1 with vehicle 2" "$work/walk.log" ||
  fail "the level selection did not ask for MyGamePlay with island level 1 and the bought vehicle"
[ "$(grep '^scene ' "$work/walk.log" | tail -1)" = "scene MyGamePlay" ] ||
  fail "the walk did not arrive in MyGamePlay"
grep -q '^GameplayCanvas/LevelCompletePanel$' "$work/walk.log" || fail "the success panel never showed"
# The panel's shown values (the last active ones): the level's reward and the air-time coins.
shown() { grep "^GameplayCanvas/LevelCompletePanel/Box/$1 text=" "$work/walk.log" | tail -1 | sed 's/.* text="\(.*\)"$/\1/'; }
reward=$(shown RewardValue)
air=$(shown "Air timeValue")
[[ "$air" =~ ^[0-9]+$ ]] || fail "no air-time coins on the success panel ('$air')"
[ "$(grep '^GameplayCanvas/LevelBadge/Number text=' "$work/walk.log" | tail -1)" = 'GameplayCanvas/LevelBadge/Number text="2"' ] ||
  fail "Next did not start level 2"

save="$data/SavedGame.json"
[ -f "$save" ] || fail "no SavedGame.json"
python3 - "$save" content/levels/island/01.level.json "$reward" "$air" <<'PY' || fail "SavedGame.json does not hold the walk's changes"
import json, sys
s = json.load(open(sys.argv[1]))
win = json.load(open(sys.argv[2]))["level"]["winReward"]
reward, air = sys.argv[3], int(sys.argv[4])
bad = [] if reward == str(win) else [f"success panel reward {reward!r}, level file says {win}"]
want = {
    "isMusic": False, "isSound": True, "isVibration": True, "isRightControls": True,
    "ProfileName": "ACE RIDER", "ProfileCreated": True, "SelectedAvatar": 2,
    "Coins": 1000 + 100 - 1000 + win + air,
    "IslandLevelUnlocked": 2, "DesertLevelUnlocked": 0, "MountainLevelUnlocked": 0,
    "ImpossibleLevelUnlocked": 10, "EventsUnlocked": 0,
}
bad += [f"{k}: {s.get(k)!r}, expected {v!r}" for k, v in want.items() if s.get(k) != v]
players = s.get("Players", [])
if len(players) < 8: bad.append(f"{len(players)} vehicle records, expected 8")
elif [p["isLocked"] for p in players[:3]] != [False, False, True]:
    bad.append("vehicle locks " + str([p["isLocked"] for p in players]))
if len(s.get("hashOfSaveData", "")) != 64: bad.append("no digest")
for b in bad: print(b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
grep -q '"DailyRewardState": "' "$data/prefs.json" || fail "the calendar state is not in the preferences"
echo "e2e menus walk: ok"
