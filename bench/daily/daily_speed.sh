#!/usr/bin/env bash
# How long making and proving a day's daily level takes on one core, over a run of days:
# the time per day (median, 90th percentile, slowest), the seeds tried per day, the par times
# and how many candidate levels one held key finished (those are turned away).
#   bench/daily/daily_speed.sh PATH-TO-SKYSTUNT [FROM [TO]]   (run from the source tree)
# Defaults: the 28 days from 2027-01-01. A year: bench/daily/daily_speed.sh BIN 2027-01-01 2027-12-31
set -euo pipefail
bin=${1:?usage: daily_speed.sh PATH-TO-SKYSTUNT [FROM [TO]]}
from=${2:-2027-01-01}
to=${3:-$(date -u -d "$from + 27 days" +%F)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One core, as a phone's single busy core would be.
/usr/bin/time -f "wall %e s, peak %M KB" taskset -c 0 "$bin" --check-levels "daily:$from..$to" \
  > "$work/days.log" 2> "$work/time.log" || true
tail -1 "$work/days.log"
cat "$work/time.log"
python3 - "$work/days.log" <<'PY'
import re, statistics, sys
times, tries, pars, game, failed = [], [], [], [], 0
for line in open(sys.argv[1]):
    m = re.match(r"ok   daily:\S+: .*\(try (\d+) of \d+\), par ([\d.]+) s .*, ([\d.]+) s of game, ([\d.]+) s$", line)
    if m:
        tries.append(int(m.group(1)))
        pars.append(float(m.group(2)))
        times.append(float(m.group(4)))
        game.append(float(m.group(3)))
    elif line.startswith("FAIL"):
        failed += 1
if not times:
    sys.exit("no day was proved")
times.sort()
def q(v, f):
    return sorted(v)[min(len(v) - 1, int(f * len(v)))]
print(f"days {len(times)} proved, {failed} without a level")
print(f"time a day: median {statistics.median(times):.2f} s, 90% {q(times, 0.9):.2f} s, "
      f"slowest {times[-1]:.2f} s, {sum(t > 2 for t in times)} days over 2 s")
print(f"game simulated a day: median {statistics.median(game):.0f} s, most {max(game):.0f} s "
      f"({statistics.median(game) / max(1e-9, statistics.median(times)):.0f}x real time at the median)")
print(f"seeds a day: mean {statistics.mean(tries):.2f}, most {max(tries)}; "
      + ", ".join(f"{k}: {tries.count(k)}" for k in sorted(set(tries))))
print(f"par: min {min(pars):.2f}, median {statistics.median(pars):.2f}, max {max(pars):.2f} s, "
      f"spread (stdev) {statistics.pstdev(pars):.2f} s")
PY
