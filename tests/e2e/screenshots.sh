#!/usr/bin/env bash
# Pictures from headless runs: the script's screenshot command writes the frame of that
# moment, --screenshot the last one (also after a failed script, which still exits 1),
# both drawn offscreen at the --windowed size. A picture that cannot be written or drawn
# is an error, not a silent success.
set -euo pipefail
bin=${1:?usage: screenshots.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

fail() { echo "FAIL: $*" >&2; exit 1; }
# size FILE: "WIDTHxHEIGHT" from the PNG header.
size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
  local hex
  hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

cat > "$work/shots.txt" <<SCRIPT
frames 2
screenshot $work/consent.png
click ConsentScreen/Dialog/Agree
frames 1
expect-scene MySplashScreen
screenshot $work/with space/splash.png
quit
SCRIPT
mkdir -p "$work/with space"
"$bin" --data-dir "$work/data" --windowed 800x600 --script "$work/shots.txt" \
  --screenshot "$work/last.png" > "$work/shots.log" 2>&1 || { cat "$work/shots.log"; fail "screenshot script"; }
for f in consent.png "with space/splash.png" last.png; do
  [ "$(size "$work/$f")" = 800x600 ] || fail "$f: $(size "$work/$f"), wanted an 800x600 PNG"
done
cmp -s "$work/consent.png" "$work/with space/splash.png" && fail "the two moments gave the same picture"
grep -q "screenshot written to $work/consent.png" "$work/shots.log" || fail "no message for the first picture"

# A failing script still leaves its last picture, and exits 1.
printf 'frames 1\nexpect-scene Nowhere\n' > "$work/failing.txt"
set +e
"$bin" --data-dir "$work/data2" --script "$work/failing.txt" --screenshot "$work/failed.png" > "$work/failing.log" 2>&1
rc=$?
set -e
[ $rc -eq 1 ] || fail "failing script exited $rc"
[ "$(size "$work/failed.png")" = 1280x720 ] || fail "no picture of the failed run"

# Requests that cannot be honoured: an unwritable path, and no GL to draw with.
expect_error() {  # expect_error NAME PATTERN -- command...
  local name=$1 pattern=$2 out rc
  shift 3
  set +e
  out=$("$@" 2>&1)
  rc=$?
  set -e
  [ $rc -ne 0 ] || fail "$name: exit 0"
  grep -q -- "$pattern" <<<"$out" || { echo "$out"; fail "$name: no '$pattern'"; }
}
printf 'frames 1\nscreenshot %s/no/such/dir/x.png\nframes 1\n' "$work" > "$work/bad.txt"
expect_error "script to a missing folder" "bad.txt:2: screenshot .*no/such/dir/x.png" -- \
  "$bin" --data-dir "$work/data" --script "$work/bad.txt"
expect_error "--screenshot to a missing folder" "screenshot: .*no/such/dir" -- \
  "$bin" --headless --scene EngineDemo --frames 1 --data-dir "$work/data" --screenshot "$work/no/such/dir/x.png"
expect_error "no GL" "screenshots need offscreen drawing" -- \
  env SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so "$bin" --headless --scene EngineDemo --frames 1 \
  --data-dir "$work/data" --screenshot "$work/x.png"
[ ! -e "$work/x.png" ] || fail "a picture appeared although nothing could draw"
echo "e2e screenshots: ok"
