#!/usr/bin/env bash
# The heaviest level (mountain 10) under Xvfb and Mesa's software renderer at 1280x720:
#   - our renderer alone with and without shadows and effects (bench_level_render),
#   - the whole program's frame time (its own timing line: the work of a frame, the wait for
#     the screen left out) and processor time per frame, this build beside an older one,
#     alternating runs in the same session,
#   - peak memory of each beside a bare SDL window with a GL context drawing one triangle.
# Usage: bench/render/level_side_by_side.sh [BUILD-DIR] [OLDER-PROGRAM OLDER-CONTENT-PARENT]
#   e.g. bench/render/level_side_by_side.sh build/release /tmp/old/skystunt /tmp/old
# On a shared machine give it cores of its own: taskset -c 13,14 bench/render/...
# Each program's first run starts with empty caches (shaders, atlases built); the later ones
# find them (a player's usual start). The quarters show whether a slow run is slow
# throughout or only while start-up work is still going on.
set -euo pipefail
build="${1:-build/release}"
old="${2:-}"
oldroot="${3:-}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${RUNS:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SKYSTUNT_TIMINGS=1
xvfb() { xvfb-run -a -s "-screen 0 1280x720x24" "$@"; }

echo "== our renderer alone"
(cd "$root" && xvfb "$build/bench/render/bench_level_render" --level mountain/10 --seconds 16)

program() {  # program NAME BINARY CONTENT-PARENT: one windowed run of the level, 400 frames
  local name=$1 bin=$2 dir=$3 start=warm
  [ -d "$work/data-$name" ] || start=cold
  (cd "$dir" && xvfb /usr/bin/time -o "$work/time" -f "%U %S %M" "$bin" --play mountain:10 --frames 400 \
      --data-dir "$work/data-$name" >"$work/out" 2>&1) || true
  local frame quarters first cpu rss
  frame=$(grep -o 'median frame [0-9.]* ms' "$work/out" | grep -o '[0-9.]*' | head -1 || true)
  quarters=$(grep -o 'by quarter of the run [0-9./ ]* ms' "$work/out" | head -1 || true)
  first=$(grep -o 'first frame [0-9.]* s' "$work/out" | head -1 || true)
  cpu=$(awk '{printf "%.2f", ($1 + $2) * 1000 / 400}' "$work/time")
  rss=$(awk '{printf "%.1f", $3 / 1024}' "$work/time")
  echo "$name ($start): median frame ${frame:-?} ms${quarters:+ ($quarters)}${first:+, $first}, processor ${cpu} ms a frame, peak memory ${rss} MB"
}
echo "== the whole program on mountain 10 (runs alternate)"
bin="$(cd "$root" && realpath "$build/app/skystunt")"
for i in $(seq "$runs"); do
  program now "$bin" "$root"
  if [ -n "$old" ]; then program before "$(realpath "$old")" "$(realpath "$oldroot")"; fi
done
echo "== the floor: a bare SDL window with a GL context drawing one triangle"
xvfb /usr/bin/time -o "$work/time" -f "%M" "$root/$build/bench/render/bench_bare_triangle" --frames 400 >/dev/null 2>&1 || true
echo "bare window: peak memory $(awk '{printf "%.1f", $1 / 1024}' "$work/time") MB"
