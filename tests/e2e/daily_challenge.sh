#!/usr/bin/env bash
# The daily level from the outside: a date gives the same level and the same proof on two
# runs, a few weeks of days all get a proved level, --play makes the day's level before it
# plays it, and the records of two days stay apart.
set -euo pipefail
bin=${1:?usage: daily_challenge.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for run in 1 2; do
  "$bin" --daily 2027-01-12 --print --record "$work/run$run.replay" > "$work/run$run.level.json" \
    2> "$work/run$run.log" || { cat "$work/run$run.log"; fail "--daily --print"; }
done
cat "$work/run1.log"
cmp -s "$work/run1.level.json" "$work/run2.level.json" || fail "two runs made different levels for one date"
cmp -s "$work/run1.replay" "$work/run2.replay" || fail "two runs proved the same day with different runs"
grep -q '"theme": "desert"' "$work/run1.level.json" || fail "a Tuesday is not a desert level"

# Two weeks, every weekday twice: each day gets a level the bot finishes.
"$bin" --check-levels daily:2027-01-04..2027-01-17 > "$work/check.log" || { cat "$work/check.log"; fail "check of the days"; }
tail -1 "$work/check.log"
grep -q "14 days checked, 0 without a level" "$work/check.log" || fail "not every day got a level"
[ "$(grep -c '^ok   daily:' "$work/check.log")" -eq 14 ] || fail "a day is missing from the check"

# --play makes and keeps the day first; the same day's level is what --daily --print gives.
data="$work/data"
"$bin" --headless --play daily:2027-01-12 --data-dir "$data" --frames 5 > "$work/play.log" 2>&1 ||
  { cat "$work/play.log"; fail "--play daily"; }
grep -q "making and proving daily:2027-01-12" "$work/play.log" || fail "--play did not make the day"
cmp -s "$data/daily/2027-01-12.level.json" "$work/run1.level.json" || fail "the kept level is not the day's level"
[ -f "$data/daily/2027-01-12.replay" ] || fail "the day's proof is not kept beside its level"
# The player's own game follows, on the player's save, not on the bot's scratch folders.
[ -f "$data/SavedGame.json" ] || { cat "$work/play.log"; fail "the game after making the day has no save of its own"; }

# Records: each day's proof, replayed on the profile, becomes a record of its own day.
"$bin" --daily 2027-01-13 --data-dir "$data" > "$work/keep.log" || { cat "$work/keep.log"; fail "--daily"; }
for day in 2027-01-12 2027-01-13; do
  "$bin" --replay "$data/daily/$day.replay" --data-dir "$data" > "$work/replay-$day.log" 2>&1 ||
    { cat "$work/replay-$day.log"; fail "replaying the proof of $day"; }
done
python3 - "$data/Records.json" "$work/run1.replay" <<'PY' || fail "the records of two days are not apart"
import json, sys
records = json.load(open(sys.argv[1]))
text = json.dumps(records)
assert "daily:2027-01-12" in text and "daily:2027-01-13" in text, text
PY
grep -q "daily:2027-01-12 with vehicle 1: best" "$work/replay-2027-01-12.log" || fail "no record line for the first day"

# The main menu's card: today (the headless runs' date) is offered with its par once made, starts
# the day's level in the gameplay scene, and counts the day for the streak.
menu="$work/menu"
"$bin" --daily 2026-01-01 --data-dir "$menu" > /dev/null || fail "making the headless date's level"
cat > "$work/menu.script" <<'S'
wait 1
dump
click MainMenu/MenuPanel/DailyChallenge/Card
wait 3
expect-scene MyGamePlay
dump
quit
S
"$bin" --scene MyMainMenu --data-dir "$menu" --script "$work/menu.script" > "$work/menu.log" 2>&1 ||
  { tail -20 "$work/menu.log"; fail "the daily card"; }
grep -q 'THU 1 JAN  ISLAND' "$work/menu.log" || fail "the card does not show the date and theme"
grep -q 'PAR [0-9.]* s   NOT PLAYED YET' "$work/menu.log" || fail "the card does not show the par"
grep -q '"DAILY"' "$work/menu.log" || fail "the gameplay scene is not playing the daily level"
grep -q '"dailyStreakCount": 1' "$menu/prefs.json" || fail "the day did not start a streak"
# Back on the menu, the day started but not finished is not shown as unplayed beside its streak.
printf 'wait 1\ndump\nquit\n' > "$work/back.script"
"$bin" --scene MyMainMenu --data-dir "$menu" --script "$work/back.script" > "$work/back.log" 2>&1 ||
  { tail -20 "$work/back.log"; fail "the menu after the daily level"; }
grep -q 'PAR [0-9.]* s   NOT FINISHED YET' "$work/back.log" || fail "the card does not say the day is unfinished"
grep -q 'STREAK 1 DAY' "$work/back.log" || fail "the card does not show the streak"
echo ok
