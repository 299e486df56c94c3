#!/usr/bin/env bash
# Kill trial: runs the driver (saving without end through the real save and preference code),
# kills it with SIGKILL at a random moment, checks the files, and again, N times. Each file
# must be the last confirmed version or the one being written, whole, parsing, with a digest
# that matches; temporaries must not pile up. Exits non-zero on any loss.
#   kill_trial.sh N DRIVER        (DRIVER: build/<preset>/bench/killtrial/killtrial_driver)
set -u
n="${1:?usage: kill_trial.sh N DRIVER}"
driver="${2:?usage: kill_trial.sh N DRIVER}"
dir="$(mktemp -d "${TMPDIR:-/tmp}/skystunt-killtrial-XXXXXX")"
log="$dir.log"
trap 'rm -rf "$dir" "$log"' EXIT

saved=0 prefs=0 intact=0 lost=0 mostTemps=0
for ((i = 1; i <= n; i++)); do
  "$driver" run "$dir" >"$log" 2>/dev/null &
  pid=$!
  # 1 to 40 ms: some kills land in start-up, most in the middle of a write.
  sleep "0.0$(printf '%02d' $((RANDOM % 40 + 1)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  s="$(grep '^save ' "$log" | tail -n 1 | cut -d' ' -f2)"
  p="$(grep '^prefs ' "$log" | tail -n 1 | cut -d' ' -f2)"
  [[ -n "$s" ]] && saved="$s"
  [[ -n "$p" ]] && prefs="$p"
  if out="$("$driver" check "$dir" "$saved" "$prefs")"; then
    intact=$((intact + 1))
  else
    lost=$((lost + 1))
    echo "kill $i: $out" >&2
  fi
  # The next run goes on from what is on disk.
  v="$(sed -n 's/.* save=\(-\{0,1\}[0-9]*\).*/\1/p' <<<"$out")"
  w="$(sed -n 's/.* prefs=\(-\{0,1\}[0-9]*\).*/\1/p' <<<"$out")"
  [[ -n "$v" && "$v" -ge 0 ]] && saved="$v"
  [[ -n "$w" && "$w" -ge 0 ]] && prefs="$w"
  t="$(sed -n 's/.* temps=\([0-9]*\).*/\1/p' <<<"$out")"
  [[ -n "$t" && "$t" -gt "$mostTemps" ]] && mostTemps="$t"
done

# A last start-up removes what the last kill left.
"$driver" start "$dir" >/dev/null 2>&1
left="$(find "$dir" -maxdepth 1 -name '*.tmp-*' | wc -l)"
echo "$n kills, $intact intact, $lost lost"
echo "saves confirmed up to $saved, preference writes up to $prefs; temporaries: at most" \
  "$mostTemps after a kill, $left left after the next start-up"
[[ "$lost" -eq 0 && "$left" -eq 0 ]]
