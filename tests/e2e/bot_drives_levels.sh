#!/usr/bin/env bash
# Full throttle from the level's start (--play with a script) finishes the first lesson, and
# no longer finishes island 3 or the first level of a harder mode with the first vehicle:
# those ask for the brake and for tilt (their par runs, replayed by --check-levels, do
# finish); a level that is not there is refused with its name.
set -euo pipefail
bin=${1:?usage: bot_drives_levels.sh PATH-TO-SKYSTUNT}
python3 tools/drive_level.py "$bin" island/01
for level in island/03 desert/01 mountain/01 impossible/01; do
  if python3 tools/drive_level.py "$bin" "$level"; then echo "FAIL: $level falls to the gas pedal alone"; exit 1; fi
done
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
out=$("$bin" --play lava:01 --headless --data-dir "$data" --frames 1 2>&1) && {
  echo "FAIL: an unknown mode was accepted"; exit 1; }
grep -q "no level file .*lava/01.level.json" <<<"$out" || { echo "FAIL: no message: $out"; exit 1; }
