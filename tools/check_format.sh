#!/usr/bin/env bash
# Checks the C++ files tracked by git against the project's .clang-format, or with --fix
# formats them in place. Names every file that differs; exit 1 when any does (check only).
#     tools/check_format.sh [--fix] [FILE...]   (default: every tracked .h and .cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
tool=${CLANG_FORMAT:-clang-format}
command -v "$tool" >/dev/null || { echo "check_format: no $tool (apt-get install clang-format)" >&2; exit 2; }
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
fi
if [ "$fix" = 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r "$tool" -i --style=file
  echo "check_format: formatted ${#files[@]} files"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! "$tool" --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f"
    bad=$((bad + 1))
  fi
done
if [ "$bad" -gt 0 ]; then
  echo "check_format: $bad of ${#files[@]} files differ from .clang-format (tools/check_format.sh --fix formats them)"
  exit 1
fi
echo "check_format: all ${#files[@]} files formatted"
