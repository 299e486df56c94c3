#!/usr/bin/env bash
# Runs one fuzz target for a while, seeded with its corpus, the real files of its kind and
# earlier finds, with inputs allowed far larger than the seeds (libFuzzer otherwise caps them
# at the largest seed). Prints executions, the largest input tried and the crashes found;
# a crashing input is kept under tests/fuzz/finds/<kind>/ for the hostile-file tests.
#   tests/fuzz/run.sh BUILD_DIR TARGET SECONDS      e.g. tests/fuzz/run.sh build/fuzz prefs_fuzz 60
# FUZZ_MAX_LEN (bytes, default 262144) and FUZZ_JOBS pass on to libFuzzer.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?usage: run.sh BUILD_DIR TARGET SECONDS}"
target="${2:?usage: run.sh BUILD_DIR TARGET SECONDS}"
seconds="${3:-60}"
kind="${target%_fuzz}"
bin="$build/tests/fuzz/$target"
[[ -x "$bin" ]] || { echo "run.sh: no fuzz target $bin (configure with the fuzz preset)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/skystunt-fuzz-$kind-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
seed() { for f in "$@"; do [[ -f "$f" ]] && cp "$f" "$work/corpus/seed-$(basename "$(dirname "$f")")-$(basename "$f")"; done; return 0; }
shopt -s nullglob globstar
seed "$root/tests/fuzz/corpus/$kind"/* "$root/tests/fuzz/finds/$kind"/*
case "$kind" in
  savefile) seed "$root"/tests/game/core/fixtures/*.json ;;
  scene) seed "$root"/content/scenes/*.json "$root"/content/prefabs/**/*.json ;;
  crosspromo) seed "$root"/content/CrossPromotion/Developers/*.xml ;;
  level) seed "$root"/content/levels/**/*.json ;;
  replay) seed "$root"/content/levels/**/*.replay ;;
esac

"$bin" "$work/corpus" -max_len="${FUZZ_MAX_LEN:-262144}" -max_total_time="$seconds" \
  -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  ${FUZZ_JOBS:+-jobs=$FUZZ_JOBS} >"$work/log" 2>&1 || true

runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | tail -n 1 | grep -o '[0-9]*$' || echo 0)"
largest="$(find "$work/corpus" -type f -printf '%s\n' | sort -n | tail -n 1)"
crashes=0
for a in "$work/artifacts"/*; do
  crashes=$((crashes + 1))
  mkdir -p "$root/tests/fuzz/finds/$kind"
  cp "$a" "$root/tests/fuzz/finds/$kind/$(basename "$a")"
  echo "find: tests/fuzz/finds/$kind/$(basename "$a")"
done
echo "$target: ${runs:-0} executions in ${seconds} s, inputs up to ${FUZZ_MAX_LEN:-262144} bytes" \
  "(largest kept: ${largest:-0} bytes), $crashes crashes"
[[ "$crashes" -eq 0 ]] || { tail -n 40 "$work/log" >&2; exit 1; }
