#!/usr/bin/env bash
# The Sandbox's floor of death: a car that leaves the track (backwards off the start, or
# at full throttle off the far end) comes back to the start, and R puts it back at any time.
set -euo pipefail
bin=${1:?usage: sandbox_respawn.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/run.log" >&2; exit 1; }

cat > "$work/run.txt" <<'SCRIPT'
expect-scene Sandbox
# backwards off the start of the run-up
axis Vertical -1
wait 3.5
axis Vertical 0
wait 2
where Car
# forward, then R
axis Vertical 1
wait 2
axis Vertical 0
press r
frames 1
release r
frames 1
where Car
# full throttle for a long while: whatever happens on the track, the car is never found
# below the floor (its bottom is at -17 m)
axis Vertical 1
wait 60
where Car
quit
SCRIPT
"$bin" --headless --scene Sandbox --data-dir "$work/data" --script "$work/run.txt" > "$work/run.log" 2>&1 ||
  fail "the script failed"

# "Car at (x, y, z)" lines, one per `where`.
mapfile -t at < <(sed -n 's/^Car at (\(.*\))$/\1/p' "$work/run.log")
[ "${#at[@]}" -eq 3 ] || fail "expected three positions, got ${#at[@]}"
near_start() {  # near_start "x, y, z": on the run-up close to the start, not below it
  awk -F', ' '{ exit !($2 > -0.5 && $2 < 2 && $3 > -3 && $3 < 3) }' <<<"$1"
}
near_start "${at[0]}" || fail "after falling off backwards the car is at (${at[0]}), not the start"
grep -q 'Car back at the start (fell off the track)' "$work/run.log" || fail "no respawn was logged"
near_start "${at[1]}" || fail "after R the car is at (${at[1]}), not the start"
grep -q 'Car back at the start (reset key)' "$work/run.log" || fail "the reset key was not logged"
awk -F', ' '{ exit !($2 > -17.5) }' <<<"${at[2]}" || fail "after a minute at full throttle the car is at (${at[2]})"
echo "ok: respawn from the floor and by the reset key"
