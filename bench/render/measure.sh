#!/usr/bin/env bash
# Process figures of the real program under Xvfb with Mesa's software renderer:
#   start       - process start to the first drawn frame (median of 5 runs, menu scene),
#                 first starts (a fresh data folder: fonts and sprites are built) and warm
#                 ones (built atlases taken from the data folder's cache/)
#   memory      - peak resident set while the Sandbox runs for 5 s
#   idle CPU    - share of one core while the menu stands still (3 s to 8 s of a run)
#   frame time  - median of the Sandbox run (the program's own timing line)
# Usage: bench/render/measure.sh [path/to/skystunt] [idle scene]
set -euo pipefail
bin="${1:-build/release/app/skystunt}"
menu="${2:-MyMainMenu}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SKYSTUNT_TIMINGS=1
xvfb() { xvfb-run -a -s "-screen 0 1280x720x24" "$@"; }

first_frame() {  # first_frame DATA-DIR: seconds from process start to the first drawn frame
  local line
  line=$(xvfb "$bin" --scene "$menu" --frames 30 --data-dir "$1" 2>/dev/null | grep "first frame" || true)
  sed -E 's/.*first frame ([0-9.]+) s after process start.*/\1/' <<<"$line"
}
cold=() warm=()
for i in 1 2 3 4 5; do
  cold+=("$(first_frame "$work/fresh$i")")
  warm+=("$(first_frame "$work/fresh$i")")
done
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
echo "first start to first drawn frame: $(median "${cold[@]}") s (runs: ${cold[*]})"
echo "warm start to first drawn frame: $(median "${warm[@]}") s (runs: ${warm[*]})"

xvfb /usr/bin/time -f "peak_rss_kb %M" "$bin" --scene Sandbox --frames 300 --data-dir "$work/d" >"$work/sandbox.txt" 2>&1 || true
rss=$(awk '/peak_rss_kb/ {print $2}' "$work/sandbox.txt")
echo "peak memory while the Sandbox runs: $((rss / 1024)) MB"
grep "median frame" "$work/sandbox.txt" | sed 's/^skystunt: /sandbox: /'

# Idle: sample the process's CPU ticks between 3 s and 8 s into a 10 s menu run.
xvfb bash -c '
  "$0" --scene "$1" --frames 600 --data-dir "$2/d" >/dev/null 2>&1 &
  pid=$!
  sleep 3; a=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
  sleep 5; b=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
  hz=$(getconf CLK_TCK)
  echo "idle CPU in $1: $(( (b - a) * 100 / (5 * hz) ))% of one core"
  wait $pid' "$bin" "$menu" "$work"
