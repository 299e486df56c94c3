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
echo ok
