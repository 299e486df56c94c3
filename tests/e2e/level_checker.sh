#!/usr/bin/env bash
# Every level file is sound and the replay stored beside it still finishes; a broken level,
# a changed level file under a replay and a replay that no longer finishes are each named.
set -euo pipefail
bin=${1:?usage: level_checker.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# One checker for each folder of levels, side by side: checking them all is the suite's
# longest run. Together they name every level file, as --check-levels alone does.
mkdir -p "$work/folders"
pids=()
for dir in content/levels/*/; do
  folder=$(basename "$dir")
  "$bin" --check-levels "$dir"*.level.json > "$work/folders/$folder.log" 2>&1 &
  pids+=("$!:$folder")
done
broken=()
for entry in "${pids[@]}"; do
  wait "${entry%%:*}" || broken+=("${entry#*:}")
done
cat "$work"/folders/*.log > "$work/all.log"
cat "$work/all.log"
[ "${#broken[@]}" -eq 0 ] || fail "the shipped levels in ${broken[*]}"
grep -q "^ok   island:01: replay finished" "$work/all.log" || fail "island 1's replay was not played"
# Each stored replay repeats exactly: same outcome and same end state.
if grep "not exactly as recorded" "$work/all.log"; then fail "a stored replay no longer repeats exactly"; fi

mkdir -p "$work/island"
cp content/levels/island/01.level.json content/levels/island/01.replay "$work/island/"
"$bin" --check-levels "$work/island/01.level.json" > "$work/copy.log" || fail "a copy elsewhere"

# The level changed under its replay: refused, naming the level.
sed -i 's/"winReward": *[0-9]*/"winReward": 7/' "$work/island/01.level.json"
if "$bin" --check-levels "$work/island/01.level.json" > "$work/changed.log"; then fail "a changed level passed"; fi
grep -q "^FAIL island:01: .*has changed since the replay was recorded" "$work/changed.log" ||
  { cat "$work/changed.log"; fail "no message for the changed level"; }

# A broken level file: every fault listed under its name.
echo '{"theme": "island", "track": 5}' > "$work/island/01.level.json"
if "$bin" --check-levels "$work/island/01.level.json" > "$work/broken.log"; then fail "a broken level passed"; fi
grep -q "^FAIL island:01: " "$work/broken.log" || { cat "$work/broken.log"; fail "no message for the broken level"; }

# A replay that no longer finishes: the same level with a run cut off before the flag.
cp content/levels/island/01.level.json "$work/island/"
"$bin" --headless --play island:1 --frames 300 --data-dir "$work/d" --record "$work/island/01.replay" > /dev/null 2>&1
if "$bin" --check-levels "$work/island/01.level.json" > "$work/short.log"; then fail "an unfinished replay passed"; fi
grep -q "^FAIL island:01: its replay no longer finishes" "$work/short.log" ||
  { cat "$work/short.log"; fail "no message for the unfinished replay"; }
echo "ok"
