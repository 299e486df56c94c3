#!/usr/bin/env bash
# The headless demo (what scripts/play runs without a display) on a throw-away folder, twice
# on one data folder, and on a folder whose player agreed to the consent dialog before:
# it reaches the main menu every time and never stores an agreement itself.
set -euo pipefail
bin=${1:?usage: headless_demo.sh PATH-TO-SKYSTUNT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/last.log" ] && cat "$work/last.log" >&2; exit 1; }

demo() {  # demo NAME [ARGS...]
  local name=$1
  shift
  "$bin" --headless "$@" > "$work/last.log" 2>&1 || fail "$name: the demo exited $?"
  grep -q '^MainMenu' "$work/last.log" || fail "$name: the demo did not reach the main menu"
  cp "$work/last.log" "$work/$name.log"
}

demo throwaway
grep -q 'headless demo .* on data folder /tmp/skystunt-demo-' "$work/throwaway.log" ||
  fail "the demo without --data-dir did not use a throw-away folder"

demo first --data-dir "$work/data"
demo second --data-dir "$work/data"
if grep -q '"IsFirsttime"' "$work/data"/*.json 2>/dev/null; then fail "the demo stored consent"; fi

# A player who agreed earlier: the consent screen passes straight on.
cat > "$work/agree.txt" <<'SCRIPT'
frames 2
click ConsentScreen/Dialog/Agree
frames 1
quit
SCRIPT
"$bin" --headless --data-dir "$work/agreed" --script "$work/agree.txt" > "$work/last.log" 2>&1 || fail "agreeing failed"
demo agreed --data-dir "$work/agreed"
grep -q 'not clicked ConsentScreen/Dialog/Decline' "$work/agreed.log" ||
  fail "on an agreed folder the demo should have found no dialog to answer"
echo "ok: the demo passes on a fresh, a reused and an agreed data folder"
