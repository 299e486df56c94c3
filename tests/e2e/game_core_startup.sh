#!/usr/bin/env bash
# First launch on a fresh data folder: the consent dialog shows, agreeing passes the splash
# and lands in the main menu, leaving the save file and the analytics file behind. The
# second launch goes straight to the splash.
set -euo pipefail
bin=${1:?usage: game_core_startup.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"

fail() { echo "FAIL: $*" >&2; exit 1; }

cat > "$work/first.txt" <<'SCRIPT'
expect-scene Consent
frames 3
# the dialog waits for an answer
expect-scene Consent
click ConsentScreen/Dialog/Agree
frames 1
expect-scene MySplashScreen
wait 3.5
expect-scene MySplashScreen
wait 1
expect-scene MyMainMenu
quit
SCRIPT
"$bin" --headless --data-dir "$data" --script "$work/first.txt" > "$work/first.log" 2>&1 ||
  { cat "$work/first.log" >&2; fail "first launch script"; }

save="$data/SavedGame.json"
[ -f "$save" ] || fail "no SavedGame.json in $data"
grep -q '"IslandLevelUnlocked": 1,' "$save" || fail "save file lacks the defaults"
grep -Eq '"hashOfSaveData": "[0-9a-f]{64}"' "$save" || fail "save file lacks a 64-character digest"
[ -f "$data/analytics.jsonl" ] || fail "no analytics.jsonl in $data"
grep -q 'New Game Creation Successful --> ' "$work/first.log" || fail "no new-game message"

cat > "$work/second.txt" <<'SCRIPT'
frames 1
expect-scene MySplashScreen
wait 4.5
expect-scene MyMainMenu
quit
SCRIPT
"$bin" --headless --data-dir "$data" --script "$work/second.txt" > "$work/second.log" 2>&1 ||
  { cat "$work/second.log" >&2; fail "second launch script"; }
grep -q 'Game Load Successful --> ' "$work/second.log" || fail "second launch did not load the save"
echo "e2e game core start-up: ok"
