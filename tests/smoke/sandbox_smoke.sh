#!/usr/bin/env bash
# Runs the real program on the Sandbox under Xvfb twice, standing and with the throttle
# held through X key events (xdotool), and checks the screenshots: sky, track, car and a
# text widget where they should be, and the track's start gone from view once the car
# has driven off.
#   sandbox_smoke.sh SKYSTUNT_BINARY WORK_DIR
set -euo pipefail
bin="$1"
work="$2"
mkdir -p "$work"
export SDL_AUDIODRIVER=dummy

run() {  # run NAME THROTTLE
  local shot="$work/$1.png"
  rm -f "$shot"
  xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    "$0" --scene Sandbox --windowed 1280x720 --frames 150 --screenshot "$1" --data-dir "$2/data" >"$2/$3.log" 2>&1 &
    pid=$!
    if [ "$4" = 1 ]; then
      for i in $(seq 100); do xdotool search --name Skystunt >/dev/null 2>&1 && break; sleep 0.05; done
      xdotool mousemove 640 360 keydown Up
    fi
    wait $pid' "$bin" "$shot" "$work" "$1" "$2"
  [[ -s "$shot" ]] || { echo "FAIL: $1: no screenshot"; cat "$work/$1.log"; exit 1; }
}

# Counts pixels in a box matching a condition on r, g, b (0..255): count FILE X Y W H COND
count() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage txt:- |
    awk -v cond="$6" 'NR > 1 { gsub(/[(),]/, " ", $2); split($2, c, " ");
      r = c[1]; g = c[2]; b = c[3]; ok = 0;
      if (cond == "sky") ok = (b > 200 && b > r + 40);
      if (cond == "track") ok = (r > 150 && g > 60 && g < 190 && b < 90);
      if (cond == "car") ok = (r > 170 && g < 60 && b < 60);
      if (cond == "white") ok = (r > 235 && g > 235 && b > 235);
      if (cond == "ground") ok = (g > 150 && r < 150 && b < 120);
      n += ok } END { print n + 0 }'
}

expect() {  # expect WHAT FILE X Y W H COND MIN
  local n
  n=$(count "$2" "$3" "$4" "$5" "$6" "$7")
  if (( n < $8 )); then echo "FAIL: $1: $n pixels of $7 in ${5}x${6}+$3+$4 (want >= $8)"; failed=1
  else echo "ok: $1 ($n)"; fi
}

failed=0
run standing 0
run driving 1
for shot in standing driving; do
  f="$work/$shot.png"
  expect "$shot: sky across the top" "$f" 0 100 1280 100 sky 100000
  expect "$shot: track under the car" "$f" 500 430 280 40 track 5000
  expect "$shot: the car in the middle" "$f" 540 340 200 80 car 4000
  expect "$shot: title text drawn" "$f" 20 15 200 45 white 600
done
# Standing, the start of the run-up is on screen at the left; driving, the track fills it.
expect "standing: ground left of the track's start" "$work/standing.png" 0 455 60 30 ground 1500
expect "driving: track reaches the left edge" "$work/driving.png" 0 455 60 30 track 1500
exit $failed
