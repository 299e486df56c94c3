#!/usr/bin/env bash
# Soak: drives the Sandbox headless for 30,000 frames (throttle and steering changing every
# 500 frames) and reads the process's resident memory at 1k, 10k and 30k frames. Meant for
# the asan build, so that a use-after-free or a leak over a long run also shows:
#   bench/soak/sandbox_soak.sh build/asan/app/skystunt [FRAMES]
# Prints "frames N: rss X MB" lines and exits non-zero when the program fails.
set -euo pipefail
bin="${1:?usage: sandbox_soak.sh SKYSTUNT_BINARY [FRAMES]}"
total="${2:-30000}"
work="$(mktemp -d "${TMPDIR:-/tmp}/skystunt-soak-XXXXXX")"
trap 'rm -rf "$work"' EXIT
marks=()
for m in 1000 10000; do ((m < total)) && marks+=("$m"); done
marks+=("$total")

# The script: a changing drive, with a marker line ("where Car") at each reading.
{
  echo "expect-scene Sandbox"
  frame=0 step=0
  for mark in "${marks[@]}"; do
    while ((frame < mark)); do
      n=$((mark - frame < 500 ? mark - frame : 500))
      case $((step % 4)) in
        0) echo "axis Vertical 1"; echo "axis Horizontal 0" ;;
        1) echo "axis Vertical 0.4"; echo "axis Horizontal 1" ;;
        2) echo "axis Vertical -1"; echo "axis Horizontal -1" ;;
        3) echo "axis Vertical 0"; echo "axis Horizontal 0" ;;
      esac
      echo "frames $n"
      frame=$((frame + n)) step=$((step + 1))
    done
    echo "where Car"
  done
  echo "frames 3000"  # not measured: keeps the process alive while the last reading is taken
  echo "quit"
} >"$work/soak.script"

mkfifo "$work/out"
SDL_AUDIODRIVER=dummy "$bin" --headless --scene Sandbox --data-dir "$work/data" \
  --script "$work/soak.script" >"$work/out" 2>"$work/err" &
pid=$!
i=0
start=$(date +%s.%N)
while IFS= read -r line; do
  if [[ "$line" == Car\ at* ]]; then
    rss="$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || echo "?")"
    now=$(date +%s.%N)
    printf 'frames %s: rss %s MB (%s; %.0f s)\n' "${marks[$i]}" "$rss" "${line#Car }" \
      "$(echo "$now - $start" | bc)"
    i=$((i + 1))
  fi
done <"$work/out"
rc=0
wait "$pid" || rc=$?
if ((rc != 0)); then
  echo "sandbox_soak: the program failed (exit $rc):" >&2
  tail -n 40 "$work/err" >&2
  exit 1
fi
((i == ${#marks[@]})) || { echo "sandbox_soak: only $i of ${#marks[@]} readings" >&2; exit 1; }
echo "sandbox_soak: $total frames, exit 0 (with the asan build: no memory error, no leak at exit)"
