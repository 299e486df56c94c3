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
# One run over every file (a run a file takes ten times as long); each difference is
# reported as FILE:LINE:COL.
status=0
report=$(printf '%s\0' "${files[@]}" | xargs -0 -r "$tool" --style=file --dry-run -Werror 2>&1) ||
  status=$?
mapfile -t bad < <(printf '%s\n' "$report" | sed -nE 's/^(.+):[0-9]+:[0-9]+: (error|warning): .*/\1/p' | sort -u)
if [ "${#bad[@]}" -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}"
  echo "check_format: ${#bad[@]} of ${#files[@]} files differ from .clang-format (tools/check_format.sh --fix formats them)"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  printf '%s\n' "$report" >&2
  echo "check_format: $tool failed (exit $status)" >&2
  exit 2
fi
echo "check_format: all ${#files[@]} files formatted"
