#!/usr/bin/env bash
# The bot on a level that full gas cannot finish (two moving hurdles across the track): it must
# search for the timing, and its run passes the level checker beside a copy of the level.
set -euo pipefail
bin=${1:?usage: bot_search.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/island"
cp tests/e2e/levels/island/01.level.json "$work/island/01.level.json"

# Full gas alone hits a hurdle.
echo "press Up" > "$work/gas.txt"
"$bin" --headless --play "$work/island/01.level.json" --script "$work/gas.txt" --frames 1500 \
  --data-dir "$work/g" > "$work/gas.log" 2>&1 || true
grep -Eq "[1-9] deaths?|failed" "$work/gas.log" || { cat "$work/gas.log"; fail "full gas gets through untouched: the level tests nothing"; }

"$bin" --bot "$work/island/01.level.json" > "$work/bot.log" 2>&1 || { cat "$work/bot.log"; fail "the bot"; }
cat "$work/bot.log"
tries=$(grep -o 'bot: [0-9]* tries' "$work/bot.log" | grep -o '[0-9]*')
[ "$tries" -gt 1 ] || fail "the bot finished on its first try: nothing was searched"
grep -q "bot on island:01: finished" "$work/bot.log" || fail "no finish"
[ -f "$work/island/01.replay" ] || fail "no replay beside the level"
"$bin" --check-levels "$work/island/01.level.json" > "$work/check.log" || { cat "$work/check.log"; fail "the checker"; }

# How exact the run must be: the hurdles' timing makes some small changes fail, and the count
# is the same every time.
"$bin" --tolerance "$work/island/01.replay" > "$work/tol.log" 2>&1 || { cat "$work/tol.log"; fail "--tolerance"; }
cat "$work/tol.log"
still=$(grep -o '[0-9]* of 64 small changes still finish' "$work/tol.log" | grep -o '^[0-9]*') || fail "no tolerance line"
[ "$still" -lt 64 ] || fail "every change still finishes: the hurdles' timing was not measured"
"$bin" --tolerance "$work/island/01.replay" | grep -q "$still of 64" || fail "a second measure differs"
# Its run driven again with --from needs no search and comes out the same, byte for byte.
"$bin" --bot "$work/island/01.level.json" --from "$work/island/01.replay" --record "$work/again.replay" \
  > "$work/from.log" 2>&1 || { cat "$work/from.log"; fail "--from"; }
grep -q "bot: 2 tries" "$work/from.log" || { cat "$work/from.log"; fail "--from searched"; }
cmp -s "$work/again.replay" "$work/island/01.replay" || fail "--from made another run"
# A run the bot did not make (the gas held by a script) is refused by name, not measured.
echo "press Up" > "$work/gas2.txt"
"$bin" --headless --play "$work/island/01.level.json" --script "$work/gas2.txt" --frames 400 \
  --data-dir "$work/g2" --record "$work/gas.replay" > /dev/null 2>&1 || true
if "$bin" --tolerance "$work/gas.replay" > "$work/tol2.log" 2>&1; then fail "a script's run was measured"; fi
grep -q "not as stored\|never reached" "$work/tol2.log" || { cat "$work/tol2.log"; fail "no reason given"; }
echo ok
