#!/usr/bin/env bash
# The kill trial over the daily claim, the records (Records.json, the best run's replay and
# ghost track), a cache entry and a ghost track: the scenario driver writes without end, is
# killed with SIGKILL at a random moment, then a start checks what is there, N times per
# scenario. Prints "N kills, N intact, 0 lost" and the leftovers after the next start for each.
#   kill_trial_scenarios.sh N DRIVER [SCENARIO...]   (default: claim records cache ghost)
set -u
n="${1:?usage: kill_trial_scenarios.sh N DRIVER [SCENARIO...]}"
driver="${2:?usage: kill_trial_scenarios.sh N DRIVER [SCENARIO...]}"
shift 2
scenarios=("$@")
[[ ${#scenarios[@]} -gt 0 ]] || scenarios=(claim records cache ghost)
status=0
for scenario in "${scenarios[@]}"; do
  dir="$(mktemp -d "${TMPDIR:-/tmp}/skystunt-killtrial-$scenario-XXXXXX")"
  log="$dir.log"
  confirmed=0 intact=0 lost=0 left=0
  for ((i = 1; i <= n; i++)); do
    "$driver" "$scenario" run "$dir" "$confirmed" >"$log" 2>/dev/null &
    pid=$!
    sleep "0.0$(printf '%02d' $((RANDOM % 40 + 1)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    c="$(grep '^done ' "$log" | tail -n 1 | cut -d' ' -f2)"
    [[ -n "$c" ]] && confirmed="$c"
    if out="$("$driver" "$scenario" check "$dir" "$confirmed")"; then
      intact=$((intact + 1))
    else
      lost=$((lost + 1))
      echo "$scenario kill $i: $out" >&2
    fi
    # The check was a start: it settled what the kill left, so the next run goes on from it.
    l="$(sed -n 's/.*leftovers=\([0-9]*\).*/\1/p' <<<"$out")"
    [[ -n "$l" ]] && left="$l"
    # A write may have completed after its last confirmed line: go on from what was found.
    v="$(sed -n 's/.* now=\([0-9]*\).*/\1/p' <<<"$out")"
    [[ -n "$v" ]] && confirmed="$v"
  done
  echo "$scenario: $n kills, $intact intact, $lost lost; $left leftovers after the next start"
  [[ "$lost" -eq 0 && "$left" -eq 0 ]] || status=1
  rm -rf "$dir" "$log"
done
exit "$status"
