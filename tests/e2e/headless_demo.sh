#!/usr/bin/env bash
# The headless demo (what scripts/play runs without a display): the bot drives island level 1
# and the run, played again offscreen, leaves a picture of its end. It touches no profile:
# a --data-dir given to it stays as it was.
set -euo pipefail
bin=${1:?usage: headless_demo.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/demo.log" ] && cat "$work/demo.log" >&2; exit 1; }

mkdir -p "$work/data"
"$bin" --headless --data-dir "$work/data" --screenshot "$work/demo.png" > "$work/demo.log" 2>&1 ||
  fail "the demo exited $?"
grep -q 'bot on island:01: finished' "$work/demo.log" || fail "the bot did not finish the level"
grep -q 'reproduced the stored run' "$work/demo.log" || fail "the bot's run was not played again"
grep -q "headless demo done: the run's last frame is $work/demo.png" "$work/demo.log" || fail "no closing line"
python3 - "$work/demo.png" <<'PY' || fail "the picture is not a drawn 1280x720 PNG"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
w, h = struct.unpack(">II", data[16:24])
assert (w, h) == (1280, 720), (w, h)
assert len(data) > 20000, len(data)  # a blank frame compresses to almost nothing
PY
[ -z "$(ls -A "$work/data")" ] || fail "the demo wrote into the data folder it was given"
echo "ok: the demo drives island level 1 with the bot and writes its picture"
