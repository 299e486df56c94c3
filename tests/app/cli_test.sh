#!/usr/bin/env bash
# The skystunt program from the outside: scenes, frames, scripts and their failures.
set -u
bin="$1"
src="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fails=0
check() {  # check NAME EXPECTED-RC PATTERN -- command...
  local name="$1" want="$2" pattern="$3"
  shift 4
  local out rc
  out="$("$@" 2>&1)"
  rc=$?
  if [[ $rc -ne $want ]] || ! grep -qE -- "$pattern" <<<"$out"; then
    echo "FAIL $name: exit $rc (wanted $want), output:"
    echo "$out" | tail -15
    fails=$((fails + 1))
  else
    echo "ok   $name"
  fi
}
run() { "$bin" --headless --data-dir "$tmp/data" "$@"; }

check "frames on a small scene" 0 "ran 30 frames headless; active scene 'EngineDemo'" -- \
  run --scene EngineDemo --frames 30
check "help" 0 "--script FILE" -- "$bin" --help
check "unknown scene" 1 "Scene 'NoSuchScene' cannot be loaded.*the scenes are .*Sandbox" -- run --scene NoSuchScene --frames 1
check "bad option" 2 "unknown option '--bogus'" -- "$bin" --bogus
check "bad --ghost" 2 "--ghost needs on or off, got 'maybe'" -- "$bin" --ghost maybe
check "impossible --date" 2 "--date 2026-02-30 is not a calendar date" -- run --date 2026-02-30 --frames 1
check "--date not a date" 2 "--date needs a date such as 2026-12-23, got .tomorrow." -- run --date tomorrow --frames 1

cat > "$tmp/ok.script" <<'S'
frames 2
expect-scene EngineDemo
click Canvas/Hide
frames 1
dump
quit
S
check "script clicks a binding" 0 "Canvas/Banner \(inactive\)" -- \
  run --scene EngineDemo --script "$tmp/ok.script"

printf 'frames 1\nexpect-scene MyGamePlay\n' > "$tmp/wrong.script"
check "failed expect-scene" 1 "wrong.script:2: expect-scene MyGamePlay: the active scene is 'EngineDemo'" -- \
  run --scene EngineDemo --script "$tmp/wrong.script"

printf 'click Canvas/Nothing\n' > "$tmp/missing.script"
check "click on a missing object" 1 "click Canvas/Nothing: no object at that path" -- \
  run --scene EngineDemo --script "$tmp/missing.script"

printf 'click Canvas/Hide\nframes 1\nclick Canvas/Banner\n' > "$tmp/inactive.script"
check "click on an inactive object" 1 "click Canvas/Banner: the object is inactive" -- \
  run --scene EngineDemo --script "$tmp/inactive.script"

# A broken scene file: the load is refused with the file, the object path and the field.
mkdir -p "$tmp/content/scenes"
cp "$src/content/layers.json" "$tmp/content/"
cat > "$tmp/content/scenes/Broken.scene.json" <<'S'
{ "objects": [ { "name": "Root", "children": [ { "name": "Bad",
  "components": [ { "type": "Text", "fontSize": "huge" } ] } ] } ] }
S
check "broken scene file" 1 "Broken.scene.json.*Root/Bad.*fontSize" -- \
  env SKYSTUNT_CONTENT_DIR="$tmp/content" "$bin" --headless --data-dir "$tmp/data" --scene Broken --frames 1

# --check lists every fault of a file, and passes a good one.
cat > "$tmp/two.scene.json" <<'S'
{ "objects": [ { "name": "A", "layer": "Lava" },
  { "name": "B", "components": [ { "type": "Rigidbody", "mass": "heavy" } ] } ] }
S
check "check counts every fault" 1 "two.scene.json: 2 faults" -- "$bin" --check "$tmp/two.scene.json"
check "check names the first" 1 'two.scene.json: object "A": field "layer": unknown layer "Lava"' -- \
  "$bin" --check "$tmp/two.scene.json"
check "check names the second" 1 'two.scene.json: object "B": component Rigidbody: field "mass"' -- \
  "$bin" --check "$tmp/two.scene.json"
cat > "$tmp/words.scene.json" <<'S'
{ "objects": [ { "name": "W", "components": [ { "type": "Text", "fontSize": -4 },
  { "type": "Image", "sprite": "no_such_sprite" } ] } ] }
S
check "check refuses a negative font size" 1 'object "W": component Text: field "fontSize": -4 is out of range' -- \
  "$bin" --check "$tmp/words.scene.json"
check "check refuses an unknown sprite" 1 'component Image: field "sprite": unknown sprite "no_such_sprite"' -- \
  "$bin" --check "$tmp/words.scene.json"
# Values a physics body, a shape, a wheel or a car cannot have, and names of nothing: one
# object per row, one check run, each named with its object and field.
bad_values=(
  # object   component                                          message
  'Mass      {"type":"Rigidbody","mass":-5}                     component Rigidbody: field "mass": -5 is out of range'
  'Drag      {"type":"Rigidbody","drag":-3}                     component Rigidbody: field "drag": -3 is out of range'
  'Box       {"type":"BoxCollider","size":[1,-2,1]}             component BoxCollider: field "size": -2 is out of range'
  'Wheel     {"type":"WheelCollider","radius":-1}               component WheelCollider: field "radius": -1 is out of range'
  'Spring    {"type":"WheelCollider","suspensionSpring":{"spring":-1}}  field "suspensionSpring.spring": -1 is out of range'
  'Speed     {"type":"CarController","maxSpeed":-10}            component CarController: field "maxSpeed": -10 is out of range'
  'Gears     {"type":"CarController","gears":-3}                component CarController: field "gears": -3 is out of range'
  'Mesh      {"type":"MeshRenderer","mesh":"cub"}              component MeshRenderer: field "mesh": unknown mesh "cub"'
  'Effect    {"type":"ParticleSystem","preset":"blats"}         component ParticleSystem: field "preset": unknown effect "blats"'
)
objects=""
for row in "${bad_values[@]}"; do
  read -r name component _ <<<"$row"
  objects+="${objects:+,} { \"name\": \"$name\", \"components\": [ $component ] }"
done
echo "{ \"objects\": [ $objects ] }" > "$tmp/values.scene.json"
check "check counts every bad value" 1 "values.scene.json: ${#bad_values[@]} faults" -- "$bin" --check "$tmp/values.scene.json"
for row in "${bad_values[@]}"; do
  read -r name _ message <<<"$row"
  check "check refuses $name" 1 "object \"$name\": .*${message//[/\\[}" -- "$bin" --check "$tmp/values.scene.json"
done
check "check passes a good scene" 0 "MyMainMenu.scene.json: no faults" -- \
  "$bin" --check "$src/content/scenes/MyMainMenu.scene.json"
check "check passes a good prefab" 0 "no faults" -- "$bin" --check "$src/content/prefabs/Car.prefab.json"

check "headless demo: the bot drives a level and writes its picture" 0 "headless demo done" -- "$bin" --headless

# A signal ends the run through the normal way out: the analytics check is delivered and its
# file is there, whenever the signal comes.
signalled() {
  rm -rf "$tmp/sig"
  "$bin" --headless --data-dir "$tmp/sig" --scene Consent --frames 100000000 >"$tmp/sig.log" 2>&1 &
  local pid=$!
  sleep 0.3
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  [[ -f "$tmp/sig/analytics.jsonl" ]] && echo "analytics file kept" || echo "no analytics file"
  return $rc
}
check "SIGTERM flushes the services and exits 0" 0 "analytics file kept" -- signalled

generated() {
  mkdir -p "$tmp/gen/desert" && "$bin" --generate desert:07 --seed 9 >"$tmp/gen/desert/07.level.json" &&
    "$bin" --check-levels "$tmp/gen/desert/07.level.json"
}
check "a generated level passes the level checker" 0 "ok   desert:07 \(no replay\)" -- generated
check "generating an unknown mode" 2 "no level generator for mode 'moon'" -- "$bin" --generate moon:1
check "a bad --par" 2 "--par needs a time in seconds" -- "$bin" --generate island:3 --par soon

echo "$(( 21 - fails )) passed, $fails failed"
[[ $fails -eq 0 ]]
