#!/usr/bin/env bash
# Island level 1 straight from the gameplay scene with the game's defaults (island, level 1,
# the first car): drive it at full throttle to the finish, see the success panel, press
# next and arrive in level 2; then the save file holds the coins the panel showed and the
# island's second level open.
set -euo pipefail
source "$(dirname "$0")/../support/skips.sh"
bin=${1:?usage: gameplay_island_level1.sh PATH-TO-SKYSTUNT}
scene=${GAMEPLAY_SCENE:-MyGamePlay}
level=${GAMEPLAY_LEVEL_FILE:-content/levels/island/01.level.json}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Until the level exists the test is reported as skipped (CTest's skip code), not passed.
[ -f "$level" ] || skip_or_fail "no level file $level"
{
  echo "frames 2"
  echo "expect-scene $scene"
  # A level with a start instruction waits behind its panel until PLAY.
  if grep -q '"instruction"' "$level"; then
    echo "wait 3"
    echo "click GameplayCanvas/InstructionPanel/Box/Play"
  fi
  echo "press Up"
  echo "wait 90"
  echo "dump"
  echo "click GameplayCanvas/LevelCompletePanel/Box/Next"
  echo "wait 3"
  echo "expect-scene MyGamePlay"
  echo "frames 2"
  echo "dump"
  echo "quit"
} > "$work/drive.txt"

data="$work/data"
"$bin" --headless --ads simulate --scene "$scene" --data-dir "$data" --script "$work/drive.txt" > "$work/drive.log" 2>&1 ||
  { cat "$work/drive.log" >&2; fail "the drive script"; }
if grep -q '^\[error\]' "$work/drive.log"; then
  cat "$work/drive.log" >&2
  fail "the drive logged an error"
fi

# The first dump is the success panel, the second the next level's display.
label() {  # label DUMP-NUMBER PATH
  awk -v n="$1" -v p="$2" '/^scene /{d++} d==n && index($0, p " text=\"")==1 {
    s=$0; sub(/.* text="/, "", s); sub(/"$/, "", s); print s; exit }' "$work/drive.log"
}
reward=$(label 1 "GameplayCanvas/LevelCompletePanel/Box/RewardValue")
air=$(label 1 "GameplayCanvas/LevelCompletePanel/Box/Air timeValue")
[ -n "$reward" ] && [ -n "$air" ] || { cat "$work/drive.log" >&2; fail "no success panel labels"; }
win=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["level"].get("winReward", 0))' "$level")
[ "$reward" -ge "$win" ] || fail "reward $reward below the level's winReward $win"
[ "$(label 2 "GameplayCanvas/LevelBadge/Number")" = "2" ] || fail "the next level shown is not level 2"
grep -q 'gameplay_island_level_1_completed' "$data/analytics.jsonl" || fail "no completion event"
grep -q 'gameplay_1_started' "$data/analytics.jsonl" || fail "no start event"
grep -q 'gameplay_to_next_level' "$data/analytics.jsonl" || fail "no next-level event"
grep -q 'Show Ad Called ----------> Sequence ID : 3 | Scene : Game Play - Level : 1' "$work/drive.log" ||
  fail "no interstitial with the success panel"

save="$data/SavedGame.json"
coins=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["Coins"])' "$save")
open=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["IslandLevelUnlocked"])' "$save")
[ "$coins" -eq $((reward + air)) ] || fail "saved coins $coins, the panel paid $reward + $air"
[ "$open" -eq 2 ] || fail "IslandLevelUnlocked is $open, expected 2"
echo "island level 1: reward $reward, air time $air, coins $coins, island levels open $open"
