#!/usr/bin/env bash
# Island level 1 played through the menus: the result panel shows the run's time and medal,
# and the run becomes a record only after a separate run of its replay repeated it.
set -euo pipefail
source "$(dirname "$0")/../support/skips.sh"
bin=${1:?usage: records_in_game.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f content/levels/island/01.replay ] || skip_or_fail "no par replay for island 1"
cat > "$work/walk.txt" <<'SCRIPT'
click ConsentScreen/Dialog/Agree
wait 6
click-text PLAY
wait 2
expect-scene MyPlayerSelection
wait 1
click-text PLAY
wait 2
expect-scene MyLevelSelection
wait 1
click LevelSelection/NormalLevelPanel/ModesView/Carousel/Mode1/Card
wait 1
click LevelSelection/NormalLevelPanel/IslandLevels/Window/Levels/Level1
click-text PLAY
wait 4
expect-scene MyGamePlay
wait 1
click GameplayCanvas/InstructionPanel/Box/Play
press Up
wait 20
dump
SCRIPT
"$bin" --headless --date 2026-05-01 --data-dir "$work/data" --script "$work/walk.txt" > "$work/walk.log" 2>&1 ||
  { cat "$work/walk.log" >&2; fail "the walk"; }
line=$(grep '^GameplayCanvas/LevelCompletePanel/Box/RunTime text=' "$work/walk.log") || { cat "$work/walk.log"; fail "no time on the panel"; }
echo "$line"
grep -Eq 'text="Time [0-9]+\.[0-9]{2} s  ·  (Gold|Silver|Bronze) medal' <<<"$line" || fail "no medal on the panel"
shown=$(grep -Eo 'Time [0-9]+\.[0-9]{2} s' <<<"$line" | grep -Eo '[0-9]+\.[0-9]{2}')
python3 - "$work/data" "$shown" <<'PY' || fail "no record kept"
import json, os, sys
d = sys.argv[1]
rec = json.load(open(os.path.join(d, "Records.json")))["levels"]["island:01"]["1"]
# One figure everywhere: the panel's time is the one the record keeps.
assert "%.2f" % rec["bestTime"] == sys.argv[2], (rec["bestTime"], sys.argv[2])
assert rec["bestTime"] > 0 and rec["medal"] in ("gold", "silver", "bronze"), rec
assert os.path.exists(os.path.join(d, "replays", rec["replay"])), rec
assert not os.path.exists(os.path.join(d, "replays", "pending.replay"))
# The ghost's track of the best run, written by the check, sits beside its replay.
track = os.path.join(d, "replays", rec["replay"].replace(".replay", ".poses"))
assert os.path.getsize(track) > 15 + 32 * 100, track
assert not os.path.exists(os.path.join(d, "replays", "pending.poses"))
assert "Records" not in open(os.path.join(d, "SavedGame.json")).read()
# The level started on a fresh clock after seconds of menus: the replay holds no clock of its
# own, and its check started from the same zero.
header = json.loads(open(os.path.join(d, "replays", rec["replay"]), "rb").read().split(b"\n")[1])
assert all(header["origin"][k] == 0 for k in ("time", "unscaledTime", "realtime",
                                              "fixedAccumulator", "frameCount")), header["origin"]
assert header["origin"]["timeScale"] == 1, header["origin"]
PY
# A record that cannot be written is shown on the panel: here replays/ is a file, not a folder.
mkdir -p "$work/broken"
: > "$work/broken/replays"
"$bin" --headless --date 2026-05-01 --data-dir "$work/broken" --script "$work/walk.txt" > "$work/broken.log" 2>&1 ||
  { cat "$work/broken.log" >&2; fail "the walk with a broken replays folder"; }
grep -q 'LevelCompletePanel/Box/RunTime text="Time [0-9.]* s.*Record not saved' "$work/broken.log" ||
  { grep RunTime "$work/broken.log"; fail "the panel does not say the record was not saved"; }
# The run is checked and repeats, and then Records.json itself cannot be written: the data
# folder takes no new file, while replays/ does. A folder's mode does not stop root, so as root
# the walk runs as another user.
locked=$work/locked
mkdir -p "$locked/replays" "$locked/cache"
{ cat "$work/walk.txt"; printf 'wait-record-check\nframes 2\ndump\n'; } > "$work/walk-long.txt"
as=() run=$bin
if [ "$(id -u)" = 0 ]; then
  command -v setpriv > /dev/null || skip_or_fail "setpriv is needed to run the game as another user"
  chmod 755 "$work"
  chown -R 65534:65534 "$locked"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  "${as[@]}" true || skip_or_fail "this system does not let root run a program as another user"
  # A tree under a private folder is out of that user's reach: it plays copies.
  if ! "${as[@]}" test -x "$bin" -a -r content/levels/island/01.level.json; then
    cp "$bin" "$work/skystunt" && cp -r content "$work/content" && chmod -R a+rX "$work/content"
    run=$work/skystunt
    export SKYSTUNT_CONTENT_DIR=$work/content
  fi
fi
chmod 555 "$locked"
"${as[@]}" "$run" --headless --date 2026-05-01 --data-dir "$locked" --script "$work/walk-long.txt" > "$work/locked.log" 2>&1 ||
  { cat "$work/locked.log" >&2; fail "the walk with a data folder that takes no new file"; }
chmod 755 "$locked"
unset SKYSTUNT_CONTENT_DIR
grep -q "could not be kept for its check" "$work/locked.log" && fail "the run was not even kept for its check"
grep -q "Could not write $locked/Records.json" "$work/locked.log" ||
  { cat "$work/locked.log"; fail "the record's write did not fail as meant"; }
grep -q 'LevelCompletePanel/Box/RunTime text="Time [0-9.]* s.*Record not saved' "$work/locked.log" ||
  { grep RunTime "$work/locked.log"; fail "the panel does not say the record was not saved"; }
[ ! -e "$locked/Records.json" ] || fail "a Records.json was written"
[ -z "$(ls -A "$locked/replays")" ] || { ls -la "$locked/replays"; fail "the unkept record left files in replays/"; }
# The kept replay plays back to the same record.
kept=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["levels"]["island:01"]["1"]["replay"])' "$work/data/Records.json")
"$bin" --replay "$work/data/replays/$kept" --data-dir "$work/again" > "$work/again.log" 2>&1 ||
  { cat "$work/again.log"; fail "the kept replay does not repeat its run"; }
# The level selection shows the medal on the level's button.
cat > "$work/levels.txt" <<'SCRIPT'
click-if-shown ConsentScreen/Dialog/Agree
wait 6
click-text PLAY
wait 2
click-text PLAY
wait 2
click LevelSelection/NormalLevelPanel/ModesView/Carousel/Mode1/Card
wait 1
dump
SCRIPT
"$bin" --headless --date 2026-05-01 --data-dir "$work/data" --script "$work/levels.txt" > "$work/levels.log" 2>&1 ||
  { cat "$work/levels.log" >&2; fail "the second walk"; }
grep -Eq '/Levels/Level1/Medal text="(GOLD|SILVER|BRONZE)"' "$work/levels.log" || fail "no medal on the level 1 button"
grep -q '/Levels/Level2/Medal' "$work/levels.log" && fail "a medal on level 2, which has no record"
echo ok
