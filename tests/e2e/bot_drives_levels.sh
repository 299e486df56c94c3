#!/usr/bin/env bash
# The bot (full throttle from the level's start) finishes the first level of each harder
# mode and island 3 in the real program, within the level's chances.
set -euo pipefail
bin=${1:?usage: bot_drives_levels.sh PATH-TO-SKYSTUNT}
python3 tools/drive_level.py "$bin" island/03 desert/01 mountain/01 impossible/01
