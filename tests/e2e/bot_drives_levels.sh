#!/usr/bin/env bash
# Full throttle from the level's start (--play with a script) finishes island 3 and the first
# level of each harder mode in the real program within the level's chances, and mountain 1 on
# the truck and the monster too; a level that is not there is refused with its name.
set -euo pipefail
bin=${1:?usage: bot_drives_levels.sh PATH-TO-SKYSTUNT}
python3 tools/drive_level.py "$bin" island/03 desert/01 mountain/01 impossible/01
python3 tools/drive_level.py "$bin" mountain/01 --vehicle 4
python3 tools/drive_level.py "$bin" mountain/01 --vehicle 6
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
out=$("$bin" --play lava:01 --headless --data-dir "$data" --frames 1 2>&1) && {
  echo "FAIL: an unknown mode was accepted"; exit 1; }
grep -q "no level file .*lava/01.level.json" <<<"$out" || { echo "FAIL: no message: $out"; exit 1; }
