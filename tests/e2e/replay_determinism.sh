#!/usr/bin/env bash
# A level with one of every mechanism, driven by a script with throttle, brake and both tilts:
# two runs end in byte-identical states, and the recorded replay repeats the run exactly in a
# fresh process and pays as the game does. A replay is refused for another vehicle and when
# damaged.
set -euo pipefail
bin=${1:?usage: replay_determinism.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat > "$work/drive.txt" <<'SCRIPT'
wait 1
click GameplayCanvas/InstructionPanel/Box/Play
press Up
wait 2.3
press E
wait 0.4
release E
wait 1.1
press Q
wait 0.3
release Q
axis Vertical -1
wait 0.5
axis Vertical 0
wait 8
SCRIPT
state() { sed -n 2p "$1" | python3 -c 'import json,sys; h=json.load(sys.stdin); print(h["stateDigest"], h["outcome"])'; }
for n in 1 2; do
  "$bin" --headless --play fixture:1 --seed 7 --data-dir "$work/d$n" --script "$work/drive.txt" \
    --record "$work/run$n.replay" > "$work/run$n.log" 2>&1 || { cat "$work/run$n.log"; fail "run $n"; }
done
[ "$(state "$work/run1.replay")" = "$(state "$work/run2.replay")" ] || fail "two runs ended differently"
cmp -s "$work/run1.replay" "$work/run2.replay" || fail "two runs recorded different replays"
size=$(stat -c %s "$work/run1.replay")
echo "replay of $(sed -n 2p "$work/run1.replay" | python3 -c 'import json,sys; print(json.load(sys.stdin)["frames"])') frames: $size bytes"

"$bin" --replay "$work/run1.replay" --data-dir "$work/r" > "$work/replay.log" 2>&1 ||
  { cat "$work/replay.log"; fail "the replay did not reproduce the run"; }
grep -q "reproduced the stored run" "$work/replay.log" || fail "no confirmation"
digest=$(sed -n 2p "$work/run1.replay" | python3 -c 'import json,sys; print(json.load(sys.stdin)["stateDigest"])')
grep -q "state $digest" "$work/replay.log" || fail "the replay's end state differs"
# Its picture is drawn on the screen it was recorded on, not cut to another --windowed size.
"$bin" --replay "$work/run1.replay" --data-dir "$work/r" --windowed 720x1280 --screenshot "$work/end.png" \
  > "$work/shot.log" 2>&1 || { cat "$work/shot.log"; fail "the replay with a screenshot"; }
[ "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$work/end.png")" = 1280x720 ] ||
  fail "the replay's screenshot is not at its recorded 1280x720 screen"
grep -q "recorded on a 1280x720 screen" "$work/shot.log" || fail "no note that --windowed was not used"

# A replay only checks: a replayed win of island 1 pays nothing and writes no save file, given
# once or twice; a --play run of the same level pays once.
for n in 1 2; do
  "$bin" --replay content/levels/island/01.replay --data-dir "$work/win" > "$work/win$n.log" 2>&1 ||
    { cat "$work/win$n.log"; fail "island 1's replay"; }
  grep -q "reproduced the stored run" "$work/win$n.log" || fail "island 1's replay, run $n"
done
[ ! -e "$work/win/SavedGame.json" ] || fail "a replay wrote a save file"
"$bin" --headless --play fixture:1 --seed 7 --data-dir "$work/paid" --script "$work/drive.txt" > /dev/null 2>&1 || fail "the paid run"
cp "$work/paid/SavedGame.json" "$work/paid.before"
for n in 1 2; do
  "$bin" --replay "$work/run1.replay" --data-dir "$work/paid" > "$work/again$n.log" 2>&1 || { cat "$work/again$n.log"; fail "replay $n"; }
done
cmp -s "$work/paid.before" "$work/paid/SavedGame.json" || fail "replaying a paid run paid again"
python3 - "$work/paid/SavedGame.json" <<'PY' || fail "the --play run did not pay"
import json, sys
assert json.load(open(sys.argv[1]))["Coins"] > 0
PY

# Coins at the top of int stay there when a run pays more, instead of wrapping negative.
mkdir -p "$work/rich"
printf '{"Coins": 2147483647}' > "$work/rich/SavedGame.json"
"$bin" --headless --play fixture:1 --seed 7 --data-dir "$work/rich" --script "$work/drive.txt" > "$work/rich.log" 2>&1 || { cat "$work/rich.log"; fail "the rich run"; }
python3 - "$work/rich/SavedGame.json" <<'PY' || fail "the coins wrapped"
import json, sys
assert json.load(open(sys.argv[1]))["Coins"] == 2147483647
PY

# The verified win is a record in Records.json (not in the save file); a replay whose stored
# outcome was made better than the run is refused and leaves the record as it was.
python3 - "$work/win" <<'PY' || fail "no record of the win"
import json, sys, os
rec = json.load(open(os.path.join(sys.argv[1], "Records.json")))["levels"]["island:01"]["1"]
assert rec["medal"] == "gold", rec
assert os.path.exists(os.path.join(sys.argv[1], "replays", rec["replay"])), rec
PY
python3 - content/levels/island/01.replay "$work/forged.replay" <<'PY'
import json, sys
data = open(sys.argv[1], "rb").read()
magic, header, rest = data.split(b"\n", 2)
h = json.loads(header)
h["outcome"]["time"] = 3.0
open(sys.argv[2], "wb").write(magic + b"\n" + json.dumps(h).encode() + b"\n" + rest)
PY
before=$(cat "$work/win/Records.json")
if "$bin" --replay "$work/forged.replay" --data-dir "$work/win" > "$work/forged.log" 2>&1; then fail "a forged replay passed"; fi
grep -q "did not reproduce" "$work/forged.log" || { cat "$work/forged.log"; fail "no message for the forged replay"; }
[ "$before" = "$(cat "$work/win/Records.json")" ] || fail "the forged replay changed the records"
[ ! -e "$work/win/SavedGame.json" ] || fail "a refused replay wrote a save file"

# Both streams into one file, as a background check keeps them: the reason it was refused is the
# last line, after the version note printed before it.
python3 - content/levels/island/01.replay "$work/elsewhere.replay" <<'PY'
import json, sys
magic, header, rest = open(sys.argv[1], "rb").read().split(b"\n", 2)
h = json.loads(header)
h["gameVersion"], h["level"] = "0.0.9", "island:99"
open(sys.argv[2], "wb").write(magic + b"\n" + json.dumps(h).encode() + b"\n" + rest)
PY
if "$bin" --replay "$work/elsewhere.replay" --data-dir "$work/win" > "$work/elsewhere.log" 2>&1; then
  fail "a replay of a missing level passed"
fi
grep '^skystunt: ' "$work/elsewhere.log" | tail -1 | grep -q "refused: no level file" ||
  { cat "$work/elsewhere.log"; fail "the refusal is not the last line of the output"; }

# Crafted clock and screen values are refused before anything runs, each with its field named,
# and none of them stalls the program. A clock the game could hold is refused all the same:
# every level starts on a fresh clock, and the check never takes the replay's own.
for row in "screen:[1e39,720]:screen" "timeScale:1e39:origin.timeScale" \
           "fixedAccumulator:1e6:origin.fixedAccumulator" "time:1e17:origin.time" \
           "vehicle:4294967297:vehicle" "frames:1e30:frames" \
           "fixedAccumulator:0.015:not where every level starts" \
           "frameCount:300:not where every level starts"; do
  IFS=: read -r key value says <<<"$row"
  python3 - content/levels/island/01.replay "$work/crafted.replay" "$key" "$value" <<'PY'
import json, sys
magic, header, rest = open(sys.argv[1], "rb").read().split(b"\n", 2)
h = json.loads(header)
key, value = sys.argv[3], json.loads(sys.argv[4])
origin = h.setdefault("origin", {"time": 0, "unscaledTime": 0, "realtime": 0, "fixedAccumulator": 0,
                                 "timeScale": 1, "frameCount": 0})
if key in origin: origin[key] = value
else: h[key] = value
open(sys.argv[2], "wb").write(magic + b"\n" + json.dumps(h).encode() + b"\n" + rest)
PY
  rc=0
  timeout 20 "$bin" --replay "$work/crafted.replay" --data-dir "$work/win" > "$work/crafted.log" 2>&1 || rc=$?
  [ "$rc" -ne 0 ] || fail "a replay with $key $value passed"
  [ "$rc" -ne 124 ] || fail "a replay with $key $value hung"
  grep -q "$says" "$work/crafted.log" || { cat "$work/crafted.log"; fail "no message naming $says"; }
done
[ "$before" = "$(cat "$work/win/Records.json")" ] || fail "a crafted replay changed the records"

# Refusals: another vehicle, a damaged file.
if "$bin" --replay "$work/run1.replay" --vehicle 2 --data-dir "$work/v" > "$work/v.log" 2>&1; then fail "another vehicle"; fi
grep -q "driven with vehicle 1, not vehicle 2" "$work/v.log" || { cat "$work/v.log"; fail "no vehicle message"; }
python3 - "$work/run1.replay" "$work/buggy.replay" <<'PY'
import json, sys
magic, header, rest = open(sys.argv[1], "rb").read().split(b"\n", 2)
h = json.loads(header)
h["vehicleName"] = "Buggy"
open(sys.argv[2], "wb").write(magic + b"\n" + json.dumps(h).encode() + b"\n" + rest)
PY
if "$bin" --replay "$work/buggy.replay" --data-dir "$work/b" > "$work/b.log" 2>&1; then fail "another vehicle's replay"; fi
grep -q "driven with vehicle 1 'Buggy'; vehicle 1 is now 'Stock'" "$work/b.log" || { cat "$work/b.log"; fail "no message for another vehicle"; }
head -c $((size - 20)) "$work/run1.replay" > "$work/cut.replay"
if "$bin" --replay "$work/cut.replay" --data-dir "$work/c" > "$work/c.log" 2>&1; then fail "a damaged replay"; fi
grep -q "damaged or cut short" "$work/c.log" || { cat "$work/c.log"; fail "no damage message"; }
# A script's quit ends a --play run where it stands, without driving on to the level's end.
printf 'wait 1\nclick GameplayCanvas/InstructionPanel/Box/Play\npress Up\nwait 1\nquit\n' > "$work/quit.txt"
"$bin" --headless --play fixture:1 --data-dir "$work/q" --script "$work/quit.txt" > "$work/q.log" 2>&1 || true
grep -Eq "has not ended after [0-9]{1,3} frames" "$work/q.log" || { cat "$work/q.log"; fail "quit did not end the run"; }
echo "ok"
