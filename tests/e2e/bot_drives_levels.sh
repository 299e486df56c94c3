#!/usr/bin/env bash
# The bot (full throttle from the level's start) finishes island 3 and the first level of
# each harder mode in the real program within the level's chances, and mountain 1 on the
# truck and the monster too; a start level that names no mode is refused.
set -euo pipefail
bin=${1:?usage: bot_drives_levels.sh PATH-TO-SKYSTUNT}
python3 tools/drive_level.py "$bin" island/03 desert/01 mountain/01 impossible/01
python3 tools/drive_level.py "$bin" mountain/01 --vehicle 4
python3 tools/drive_level.py "$bin" mountain/01 --vehicle 6
out=$(SKYSTUNT_START_LEVEL=lava/01 "$bin" --headless --scene MyGamePlay --frames 1 2>&1) && {
  echo "FAIL: an unknown mode was accepted"; exit 1; }
grep -q "SKYSTUNT_START_LEVEL 'lava/01' is not" <<<"$out" || { echo "FAIL: no message: $out"; exit 1; }
