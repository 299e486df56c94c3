#!/usr/bin/env bash
# Screenshots of the gameplay screen under Xvfb: driving display, pause panel, level complete,
# mode complete, level failed and loading panel, written as PNGs into OUT-DIR.
#   xvfb-run -a -s "-screen 0 1280x720x24" tools/gameplay_screens.sh build/release/app/skystunt /tmp/shots
# Short stand-in levels (written to a scratch folder) reach each result quickly; the scenes
# built for them live in content/scenes only while the script runs.
set -euo pipefail
bin=$(realpath "${1:?usage: gameplay_screens.sh PATH-TO-SKYSTUNT OUT-DIR}")
out=$(realpath -m "${2:?usage: gameplay_screens.sh PATH-TO-SKYSTUNT OUT-DIR}")
cd "$(dirname "$0")/.."
mkdir -p "$out"
work=$(mktemp -d)
scenes=()
trap 'rm -rf "$work"; rm -f "${scenes[@]}"' EXIT

level() {  # level NAME SECONDS FAIL-ON-TIME-UP
  cat > "$work/$1.level.json" <<LEVEL
{ "theme": "island",
  "level": { "winReward": 100, "loseReward": 10, "survivalChances": 0, "spawn": {"at": 4},
             "countdown": {"seconds": $2, "reward": 20, "failOnTimeUp": $3} },
  "track": [ {"flat": 70, "name": "start"} ] }
LEVEL
}
level short 30 true
level fail 3 true
S=content/scenes/MyGamePlay.scene.json
variant() {  # variant NAME PLAY-LEVEL SED-EXPRESSION
  scenes+=("content/scenes/$1.scene.json")
  sed "s#\"isDebug\": false#\"isDebug\": true#; s#\"playLevel\": 1,#\"playLevel\": $2,#; $3" "$S" > "content/scenes/$1.scene.json"
}
variant ShotsWin 1 "s#\"island/01\"#\"$work/short.level.json\"#"
variant ShotsMode 10 "s#\"island/10\"#\"$work/short.level.json\"#"
variant ShotsFail 2 "s#\"island/02\"#\"$work/fail.level.json\"#"

# shot SCENE PNG FRAMES [ACTION ...]: ACTION is "x y delay" (a click), "key K delay" or
# "hold K delay", each after `delay` seconds.
shot() {
  local scene=$1 png=$2 frames=$3
  shift 3
  rm -rf "$work/data"
  "$bin" --scene "$scene" --frames "$frames" --data-dir "$work/data" --screenshot "$out/$png" \
    > "$work/$png.log" 2>&1 &
  local pid=$!
  for action in "$@"; do
    set -- $action
    sleep "$3"
    case $1 in
      key) xdotool key "$2" ;;
      hold) xdotool keydown "$2" ;;
      *) xdotool mousemove "$1" "$2" click 1 ;;
    esac
  done
  wait $pid || { cat "$work/$png.log" >&2; exit 1; }
  echo "$out/$png"
}

shot MyGamePlay driving.png 600 "640 545 3" "hold Up 0.5"
shot MyGamePlay pause.png 360 "640 545 3" "key Escape 1.5"
shot MyGamePlay loading.png 335 "640 545 3" "key Escape 1" "640 420 1"
shot ShotsWin level_complete.png 900 "hold Up 3"
shot ShotsMode mode_complete.png 900 "hold Up 3"
shot ShotsFail level_failed.png 600
