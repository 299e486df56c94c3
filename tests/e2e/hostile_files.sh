#!/usr/bin/env bash
# Hostile things at the names of the files the program is given or keeps: a folder, a FIFO,
# a link to /dev/zero, a huge sparse file, a number beyond a double, a crafted record. Every
# row must end promptly (no hang), without a crash, with a message naming the file or field,
# and a refused replay must write and pay nothing.
set -euo pipefail
source "$(dirname "$0")/../support/skips.sh"
bin=${1:?usage: hostile_files.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f content/levels/island/01.replay ] || skip_or_fail "no par replay for island 1"

# hostile KIND PATH: puts the thing at PATH.
hostile() {
  rm -rf "$2"
  mkdir -p "$(dirname "$2")"
  case "$1" in
    folder) mkdir -p "$2/inside" ;;
    fifo) mkfifo "$2" ;;
    zero) ln -s /dev/zero "$2" ;;
    huge) truncate -s 300M "$2" ;;  # sparse: costs no disk
  esac
}
# expect NAME SAYS -- COMMAND...: runs it with a time limit; it must end on its own, without a
# signal, and print SAYS.
rows=0
expect() {
  local name=$1 says=$2
  shift 3
  local rc=0
  timeout 30 "$@" > "$work/row.log" 2>&1 || rc=$?
  [ "$rc" -ne 124 ] || fail "$name: it hung"
  [ "$rc" -lt 128 ] || { cat "$work/row.log"; fail "$name: it crashed (exit $rc)"; }
  grep -qF -- "$says" "$work/row.log" || { cat "$work/row.log"; fail "$name: no message saying '$says'"; }
  rows=$((rows + 1))
  echo "ok   $name: $(grep -F -- "$says" "$work/row.log" | head -n 1 | cut -c1-150)"
}

# --replay FILE and --play FILE.
for kind in folder fifo zero huge; do
  hostile $kind "$work/in/run.replay"
  expect "--replay at a $kind" "run.replay" -- "$bin" --replay "$work/in/run.replay" --data-dir "$work/d"
  [ ! -e "$work/d/SavedGame.json" ] || fail "a refused replay wrote a save file"
  hostile $kind "$work/in/island/01.level.json"
  expect "--play at a $kind" "01.level.json" -- "$bin" --headless --play "$work/in/island/01.level.json" --data-dir "$work/d"
done

# A number beyond a double in a level file names its field.
mkdir -p "$work/lv/island"
python3 - content/levels/island/01.level.json "$work/lv/island/01.level.json" <<'PY'
import json, re, sys
text = open(sys.argv[1]).read()
# The first number-valued "reward"-like field of the level record, as text: 1e400.
new, n = re.subn(r'("winReward"\s*:\s*)[0-9.]+', r'\g<1>1e400', text, count=1)
assert n == 1, "no winReward in the level file"
open(sys.argv[2], "w").write(new)
PY
expect "1e400 in a level file (--check-levels)" "winReward" -- "$bin" --check-levels "$work/lv/island/01.level.json"
expect "1e400 in a level file (--play)" "winReward" -- "$bin" --headless --play "$work/lv/island/01.level.json" --data-dir "$work/d"

# A level's stored replay beside its file.
cp content/levels/island/01.level.json "$work/lv/island/01.level.json"
for kind in folder fifo zero huge; do
  hostile $kind "$work/lv/island/01.replay"
  expect "a level's replay at a $kind" "01.replay" -- "$bin" --check-levels "$work/lv/island/01.level.json"
done

# Records.json and a record's ghost track in the data folder: the records start afresh (the
# damaged one kept aside) and a replay is still checked; a crafted record naming a file
# outside the folder is refused.
for kind in folder fifo zero huge crafted; do
  rm -rf "$work/r"
  mkdir -p "$work/r"
  if [ "$kind" = crafted ]; then
    echo '{"version": 1, "levels": {"island:01": {"1": {"bestTime": 1e400, "fewestDeaths": 0, "medal": "gold", "replay": "x.replay"}}}}' > "$work/r/Records.json"
  else
    hostile $kind "$work/r/Records.json"
  fi
  expect "Records.json as a $kind" "Records.json" -- "$bin" --replay content/levels/island/01.replay --data-dir "$work/r"
done
# Links planted at the names the game writes: the write replaces the link, never its target.
mkdir -p "$work/links"
echo precious > "$work/precious"
for name in SavedGame.json prefs.json Records.json; do ln -sf "$work/precious" "$work/links/$name"; done
printf 'wait 1\nclick GameplayCanvas/InstructionPanel/Box/Play\npress Up\nwait 30\n' > "$work/drive.txt"
expect "links at the save, preferences and records" "finished in" -- \
  "$bin" --headless --play island:1 --data-dir "$work/links" --script "$work/drive.txt"
[ "$(cat "$work/precious")" = precious ] || fail "a write went through a planted link"
# Each link held no file of ours: it is kept aside, and the save and the records written anew.
for name in SavedGame.json prefs.json Records.json; do
  [ ! -L "$work/links/$name" ] || fail "$name is still the planted link"
done
[ -f "$work/links/SavedGame.json" ] && [ -f "$work/links/Records.json" ] || fail "no save or records written"
echo "$rows rows, each a message, none hung or crashed"
