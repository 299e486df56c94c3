#!/usr/bin/env bash
# First launch on a fresh data folder: the consent dialog shows, agreeing passes the splash
# and lands in the main menu, leaving the save file and the analytics file behind. The
# second launch goes straight to the splash. Declining passes on too, but asks again.
set -euo pipefail
bin=${1:?usage: game_core_startup.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# run NAME DATA-DIR: runs the script $work/NAME.txt, output in $work/NAME.log.
run() {
  "$bin" --headless --data-dir "$2" --script "$work/$1.txt" > "$work/$1.log" 2>&1 ||
    { cat "$work/$1.log" >&2; fail "$1 script"; }
  if grep -q '^\[error\]' "$work/$1.log"; then
    cat "$work/$1.log" >&2
    fail "$1 logged an error"
  fi
}

data="$work/data"
cat > "$work/first.txt" <<'SCRIPT'
expect-scene Consent
frames 3
# the dialog waits for an answer
expect-scene Consent
dump
click ConsentScreen/Dialog/Privacy
click ConsentScreen/Dialog/Terms
frames 1
expect-scene Consent
click ConsentScreen/Dialog/Agree
frames 1
expect-scene MySplashScreen
wait 1.3
expect-scene MySplashScreen
wait 1
expect-scene MyMainMenu
quit
SCRIPT
run first "$data"
grep -q '^ConsentScreen/Dialog/Agree \[button\]$' "$work/first.log" ||
  fail "the consent dialog was not shown with an active Agree button"
grep -q 'Open address: https://' "$work/first.log" || fail "privacy and terms did not open"
[ "$(grep -c 'Open address: https://' "$work/first.log")" -eq 2 ] || fail "expected two addresses"

save="$data/SavedGame.json"
[ -f "$save" ] || fail "no SavedGame.json in $data"
grep -q '"IslandLevelUnlocked": 1,' "$save" || fail "save file lacks the defaults"
grep -Eq '"hashOfSaveData": "[0-9a-f]{64}"' "$save" || fail "save file lacks a 64-character digest"
[ -f "$data/analytics.jsonl" ] || fail "no analytics.jsonl in $data"
grep -q 'New Game Creation Successful --> ' "$work/first.log" || fail "no new-game message"

cat > "$work/second.txt" <<'SCRIPT'
dump
frames 1
expect-scene MySplashScreen
wait 1.7
expect-scene MyMainMenu
quit
SCRIPT
run second "$data"
grep -q '^ConsentScreen/Dialog (inactive)$' "$work/second.log" ||
  fail "second launch showed the consent dialog"
grep -q 'Game Load Successful --> ' "$work/second.log" || fail "second launch did not load the save"

# Declining: on to the splash, and the dialog is back at the next launch.
declined="$work/declined"
cat > "$work/decline.txt" <<'SCRIPT'
frames 1
click ConsentScreen/Dialog/Decline
frames 1
expect-scene MySplashScreen
quit
SCRIPT
cat > "$work/again.txt" <<'SCRIPT'
frames 2
expect-scene Consent
dump
quit
SCRIPT
run decline "$declined"
run again "$declined"
grep -q '^ConsentScreen/Dialog/Agree \[button\]$' "$work/again.log" ||
  fail "after declining, the next launch did not ask again"
echo "e2e game core start-up: ok"
