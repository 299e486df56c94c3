#!/usr/bin/env bash
# How fast the bot and the level checker run against real time, and how big replays are.
#   bench/replay/replay_speed.sh PATH-TO-SKYSTUNT   (run from the source tree)
set -euo pipefail
bin=${1:?usage: replay_speed.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== level checker, every level"
/usr/bin/time -f "wall %e s, peak %M KB" "$bin" --check-levels 2>&1 | tail -2

echo "== bot, each level with a stored replay"
for replay in content/levels/*/*.replay; do
  mode=$(basename "$(dirname "$replay")")
  num=$(basename "$replay" .replay)
  "$bin" --bot "$mode:$num" --record "$work/$mode-$num.replay" | grep -E "^skystunt: bot" || true
done

echo "== replay sizes (bytes per minute of game)"
for replay in content/levels/*/*.replay "$work"/*.replay; do
  python3 - "$replay" <<'PY'
import json, os, sys
path = sys.argv[1]
with open(path, "rb") as f:
    f.readline()
    h = json.loads(f.readline())
frames = h["frames"]
step = h.get("clockStep") or 0.02
size = os.path.getsize(path)
print(f"{path}: {size} bytes, {frames} frames, {size / (frames * step / 60):.0f} bytes a minute")
PY
done
