#!/usr/bin/env bash
# Hostile things in the data folder of a windowed run (under Xvfb): the player's bindings.json
# and the cache's entries as a folder, a FIFO, a link to /dev/zero or a huge file, and cache
# entries crafted with a valid checksum (one entry's bytes under another's name, a font with
# NaN metrics, an atlas asking for gigabytes). Each run must end on its own, with a message,
# and draw its menu; a bad entry is built again.
#   hostile_data_files.sh SKYSTUNT_BINARY WORK_DIR
set -euo pipefail
bin="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; exit 1; }

run() {  # run NAME: a short windowed run of the main menu on $work/data
  local rc=0
  timeout 60 xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --scene MyMainMenu --windowed 640x360 \
    --frames 20 --screenshot "$work/$1.png" --data-dir "$work/data" > "$work/$1.log" 2>&1 || rc=$?
  [ "$rc" -ne 124 ] || fail "$1: it hung"
  [ "$rc" -eq 0 ] || { cat "$work/$1.log"; fail "$1: exit $rc"; }
  [ -s "$work/$1.png" ] || fail "$1: nothing drawn"
}
hostile() {
  rm -rf "$2"
  case "$1" in
    folder) mkdir -p "$2/inside" ;;
    fifo) mkfifo "$2" ;;
    zero) ln -s /dev/zero "$2" ;;
    huge) truncate -s 300M "$2" ;;
  esac
}
says() { grep -qF -- "$2" "$work/$1.log" || { cat "$work/$1.log"; fail "$1: no message saying '$2'"; }; echo "ok   $1"; }

run first  # builds the cache
ls "$work/data/cache"/font-*.atlas "$work/data/cache"/program-ui.atlas > /dev/null || fail "no cache entries"
for kind in folder fifo zero huge; do
  hostile $kind "$work/data/bindings.json"
  run "bindings-$kind"
  says "bindings-$kind" "Bindings: cannot read $work/data/bindings.json"
  rm -rf "$work/data/bindings.json"
  font=$(ls "$work/data/cache"/font-*.atlas | head -n 1)
  hostile $kind "$font"
  run "cache-$kind"
  says "cache-$kind" "Cache entry $font is not used"
done
rm -rf "$work/data/cache"
run rebuilt

# Crafted entries with valid checksums.
python3 - "$work/data/cache" <<'PY'
import os, struct, sys
cache = sys.argv[1]
def fnv(b):
    h = 0xcbf29ce484222325
    for x in b:
        h = ((h ^ x) * 0x100000001b3) & 0xffffffffffffffff
    return h
def parse(path):
    d = open(path, "rb").read()
    magic, version, key, n = struct.unpack_from("<IIQI", d, 0)
    at = 20
    name = d[at:at + n]; at += n
    (m,) = struct.unpack_from("<I", d, at); at += 4
    maker = d[at:at + m]; at += m
    (size,) = struct.unpack_from("<Q", d, at); at += 8
    return magic, version, key, name, maker, bytearray(d[at:at + size])
def write(path, magic, version, key, name, maker, payload):
    out = struct.pack("<IIQI", magic, version, key, len(name)) + name + struct.pack("<I", len(maker)) + maker
    out += struct.pack("<Q", len(payload)) + bytes(payload) + struct.pack("<Q", fnv(payload))
    open(path, "wb").write(out)
# One program's entry under another's name (its checksum is valid, only its name differs).
os.replace(os.path.join(cache, "program-sky.atlas"), os.path.join(cache, "program-ui.atlas")) \
    if os.path.exists(os.path.join(cache, "program-sky.atlas")) else None
# A font whose metrics are NaN, and one whose atlas asks for 8192 x 8192 from a small entry.
fonts = sorted(f for f in os.listdir(cache) if f.startswith("font-"))
f0 = os.path.join(cache, fonts[0])
e = parse(f0)
e[5][0:4] = struct.pack("<f", float("nan"))
write(f0, *e)
f1 = os.path.join(cache, fonts[1])
e = parse(f1)
e[5][12:20] = struct.pack("<ii", 8192, 8192)
write(f1, *e)
PY
run crafted
says crafted "program-ui.atlas was not made for this"
says crafted "holds a font no font can have"
echo ok
