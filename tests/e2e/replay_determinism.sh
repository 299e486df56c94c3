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

# A replayed win of island 1 on a fresh data folder pays and opens level 2.
"$bin" --replay content/levels/island/01.replay --data-dir "$work/win" > "$work/win.log" 2>&1 ||
  { cat "$work/win.log"; fail "island 1's replay"; }
coins=$(grep -o 'finished in [0-9.]* s, [0-9]* deaths\?, [0-9]* coins' "$work/win.log" | grep -o '[0-9]* coins' | cut -d' ' -f1)
python3 - "$work/win/SavedGame.json" "$coins" <<'PY' || fail "the replayed win was not saved"
import json, sys
save = json.load(open(sys.argv[1]))
assert save["Coins"] == int(sys.argv[2]) and save["Coins"] > 0, save["Coins"]
assert save["IslandLevelUnlocked"] == 2, save["IslandLevelUnlocked"]
PY

# The verified win is a record in Records.json (not in the save file); a replay whose stored
# outcome was made better than the run is refused and leaves the record as it was.
python3 - "$work/win" <<'PY' || fail "no record of the win"
import json, sys, os
rec = json.load(open(os.path.join(sys.argv[1], "Records.json")))["levels"]["island:01"]["1"]
assert rec["medal"] == "gold", rec
assert os.path.exists(os.path.join(sys.argv[1], "replays", rec["replay"])), rec
assert "Records" not in open(os.path.join(sys.argv[1], "SavedGame.json")).read()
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
