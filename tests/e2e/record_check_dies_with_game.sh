#!/usr/bin/env bash
# A game killed while the check of a finished run is going: the check dies with it, and the
# next start cleans the scratch folders and checks the run again, so the record is not lost.
set -euo pipefail
source "$(dirname "$0")/../support/skips.sh"
bin=${1:?usage: record_check_dies_with_game.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f content/levels/island/01.replay ] || skip_or_fail "no par replay for island 1"
cat > "$work/walk.txt" <<'SCRIPT'
click ConsentScreen/Dialog/Agree
wait 6
click-text PLAY
wait 2
click-text PLAY
wait 2
click LevelSelection/NormalLevelPanel/ModesView/Carousel/Mode1/Card
wait 1
click LevelSelection/NormalLevelPanel/IslandLevels/Window/Levels/Level1
click-text PLAY
wait 4
click GameplayCanvas/InstructionPanel/Box/Play
press Up
wait 600
SCRIPT
# A check of a short run can be over between two looks; then the walk is played again.
check=""
for attempt in 1 2 3 4 5; do
  rm -rf "$work/data" "${TMPDIR:?}"/*
  "$bin" --headless --date 2026-05-01 --data-dir "$work/data" --script "$work/walk.txt" > "$work/walk.log" 2>&1 &
  game=$!
  # The check is a child of the game playing the run's replay.
  check=""
  for _ in $(seq 1 600); do
    # The game starts other short children too (the par ghost's track): wait until the run is
    # pending and a scratch folder stands, so the child seen is the record's check.
    check=""
    if [ -f "$work/data/replays/pending.replay" ] && [ -n "$(ls "$TMPDIR")" ]; then
      # (The daily challenge's maker runs --daily; the par ghost's track replays the level's par.)
      check=$( (ps -o pid=,args= --ppid "$game" 2>/dev/null || true) | awk '/--replay/ && /pending\.replay/ { print $1; exit }')
    fi
    [ -n "$check" ] && break
    # Missed: the check is over (its record kept) or the game has ended.
    [ -f "$work/data/Records.json" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.02
  done
  [ -n "$check" ] && break
  kill -KILL "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
done
[ -n "$check" ] || { cat "$work/walk.log"; fail "no check was seen in 5 walks"; }
# The folder seen may be another child's; the kill waits for the check's own (named by its pid).
for _ in $(seq 1 250); do
  ls "$TMPDIR" | grep -q -- "-$check-" && break
  kill -0 "$check" 2>/dev/null || break
  sleep 0.02
done
# A quick check may be over before the kill; then it left no folder and the record may not
# be written yet, and the next start below must still keep it.
alive=0
kill -0 "$check" 2>/dev/null && alive=1
kill -KILL "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 "$check" 2>/dev/null || break; sleep 0.02; done
kill -0 "$check" 2>/dev/null && { kill -KILL "$check"; fail "the check outlived the game"; }
# (A check that ended just before the kill has already kept its record.)
[ -f "$work/data/replays/pending.replay" ] || [ -f "$work/data/Records.json" ] ||
  { ls -R "$work/data"; fail "the run waiting for its check is gone"; }
[ "$alive" = 0 ] || [ -n "$(ls "$TMPDIR")" ] || [ -f "$work/data/Records.json" ] ||
  fail "expected the killed run's scratch folder before the next start"

# The next start through the menus: the scratch folders go, the run is checked and kept.
cat > "$work/again.txt" <<'SCRIPT'
click-if-shown ConsentScreen/Dialog/Agree
wait 8
SCRIPT
"$bin" --headless --date 2026-05-01 --data-dir "$work/data" --script "$work/again.txt" > "$work/again.log" 2>&1 ||
  { cat "$work/again.log"; fail "the next start"; }
left=$(ls "$TMPDIR" | wc -l)
[ "$left" -eq 0 ] || { ls -l "$TMPDIR"; fail "$left scratch folders left after the next start"; }
python3 - "$work/data" <<'PY' || { cat "$work/again.log"; fail "the record was lost"; }
import json, os, sys
d = sys.argv[1]
rec = json.load(open(os.path.join(d, "Records.json")))["levels"]["island:01"]["1"]
assert rec["bestTime"] > 0, rec
assert os.path.exists(os.path.join(d, "replays", rec["replay"])), rec
assert not os.path.exists(os.path.join(d, "replays", "pending.replay"))
PY
echo ok
