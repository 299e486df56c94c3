#!/usr/bin/env bash
# The ghost car in a scripted run of island 2: absent without a track; following the best
# run's track frame for frame when one is kept; absent when turned off (--ghost off, kept in
# prefs.json); ignored with a log line when its track is damaged; the par run's track found
# in cache/ and dropped from it when damaged. The player's run ends in the same state in
# every case.
set -euo pipefail
bin=${1:?usage: ghost_car.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat > "$work/drive.txt" <<'SCRIPT'
wait 0.5
click GameplayCanvas/InstructionPanel/Box/Play
wait 0.3
press Up
wait 1
dump
SCRIPT
for s in 1.5 1 2; do printf 'wait %s\nwhere Ghost\nwhere Stock\n' "$s" >> "$work/drive.txt"; done
grep -v '^where Ghost' "$work/drive.txt" > "$work/noghost.txt"
echo quit | tee -a "$work/drive.txt" >> "$work/noghost.txt"

digest() { sed -n 2p "$1" | python3 -c 'import json,sys; print(json.load(sys.stdin)["stateDigest"])'; }
run() {  # run NAME SCRIPT [OPTION...]: plays into data folder NAME, records NAME.replay
  local name=$1 script=$2
  shift 2
  "$bin" --play island:2 --data-dir "$work/$name" --script "$work/$script" --record "$work/$name.replay" "$@" \
    > "$work/$name.log" 2>&1 || { cat "$work/$name.log"; fail "run $name"; }
}
ghosted() { grep -qx 'Ghost' "$work/$1.log"; }

# A fresh data folder has no track of the par run (headless runs do not make one).
run plain noghost.txt
ghosted plain && fail "a ghost without a track"
[ -z "$(ls "$work/plain/cache" 2>/dev/null | grep poses || true)" ] || fail "a headless run made a track"

# The track of that very run, kept as the best run's: the ghost is where the car was.
# Its folder is made when it is not there yet (a browser worker starts with none).
"$bin" --replay "$work/plain.replay" --data-dir "$work/check" --poses "$work/new/dir/best.poses" \
  > "$work/check.log" 2>&1 || { cat "$work/check.log"; fail "the replay did not repeat"; }
[ -s "$work/new/dir/best.poses" ] || { cat "$work/check.log"; fail "no track in a new folder"; }
mv "$work/new/dir/best.poses" "$work/best.poses"
keep() {  # keep FOLDER TRACK: a record of island 2 whose replay has TRACK beside it
  mkdir -p "$work/$1/replays"
  cp "$2" "$work/$1/replays/island-02-v1.poses"
  cat > "$work/$1/Records.json" <<'JSON'
{"version": 1, "levels": {"island:02": {"1": {"bestTime": 15.5, "fewestDeaths": 0, "coins": 0,
 "medal": "gold", "replay": "island-02-v1.replay"}}}}
JSON
}
keep on "$work/best.poses"
run on drive.txt
ghosted on || fail "no ghost with the best run's track"
grep -q 'Ghost: following your best run' "$work/on.log" || fail "the ghost did not say what it follows"
python3 - "$work/on.log" <<'PY' || fail "the ghost is not where the car was"
import re, sys
ghost, car = [], []
for line in open(sys.argv[1]):
    m = re.match(r'(Ghost|Stock) at \((.*)\)', line)
    if m: (ghost if m[1] == 'Ghost' else car).append(tuple(float(v) for v in m[2].split(',')))
assert len(ghost) == len(car) == 3, (ghost, car)
moved = min(max(abs(x - y) for x, y in zip(a, b)) for a, b in zip(car, car[1:]))
assert moved > 1, f"the car hardly moved: {car}"
for t, (g, c) in enumerate(zip(ghost, car)):
    assert max(abs(x - y) for x, y in zip(g, c)) <= 0.011, f"sample {t}: ghost {g}, car {c}"
PY
[ "$(digest "$work/on.replay")" = "$(digest "$work/plain.replay")" ] || fail "the ghost changed the run"

# Turned off, and kept off in prefs.json: no ghost, though the track is there.
keep off "$work/best.poses"
run off noghost.txt --ghost off
ghosted off && fail "a ghost while turned off"
run off noghost.txt
ghosted off && fail "the ghost came back on its own"
python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))["ghost"] == 0' "$work/off/prefs.json" ||
  fail "--ghost off was not kept"
[ "$(digest "$work/off.replay")" = "$(digest "$work/plain.replay")" ] || fail "turning the ghost off changed the run"

# A damaged track: said, ignored, and the run goes on as before.
head -c 100 "$work/best.poses" > "$work/cut.poses"
keep damaged "$work/cut.poses"
run damaged noghost.txt
ghosted damaged && fail "a ghost from a damaged track"
grep -q 'Ghost: the pose track .*island-02-v1.poses is damaged (it is .* bytes, not the .*); no ghost' \
  "$work/damaged.log" || { cat "$work/damaged.log"; fail "no clear line about the damaged track"; }
[ "$(digest "$work/damaged.replay")" = "$(digest "$work/plain.replay")" ] || fail "a damaged track changed the run"

# Without a record the ghost follows the par run's track, cached under the par replay's
# digest; a damaged one is dropped from the cache so that it is made again.
cached="ghost-$(sha256sum content/levels/island/02.replay | cut -c1-32).poses"
mkdir -p "$work/par/cache"
cp "$work/best.poses" "$work/par/cache/$cached"
run par noghost.txt
grep -q "Ghost: following the par run" "$work/par.log" || fail "no ghost from the cached par track"
cp "$work/cut.poses" "$work/par/cache/$cached"
run par noghost.txt
grep -q 'Ghost: the damaged track was removed from the cache' "$work/par.log" || fail "a damaged cached track kept"
[ ! -e "$work/par/cache/$cached" ] || fail "the damaged cached track is still there"
echo "ghost: absent, following, off, damaged and cached cases passed"
