#!/usr/bin/env bash
# The README against the program and the tree: every folder of its layout exists, its
# option list is the one `skystunt --help` prints, and every environment variable the
# program or the scripts read is documented.
#   readme_is_true.sh PATH-TO-SKYSTUNT   (run from the source tree)
set -euo pipefail
bin=${1:?usage: readme_is_true.sh PATH-TO-SKYSTUNT}
readme=README.md
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The fenced block under a heading: block "## Layout"
block() {
  awk -v head="$1" '$0 == head { inside = 1; next }
    inside && /^```/ { if (open) exit; open = 1; next }
    inside && open' "$readme"
}

# Layout: the first word of a line is a folder under the line above it with less indent;
# folders named in a description ("sdl/", "e2e/ and smoke/") are inside that line's folder.
layout=$(block "## Layout")
[ -n "$layout" ] || fail "no layout block in $readme"
checked=0
while IFS=$'\t' read -r path; do
  checked=$((checked + 1))
  [ -d "$path" ] || fail "the README's layout names $path, which is not in the tree"
done < <(awk '
  NF == 0 { next }
  {
    match($0, /^ */); indent = RLENGTH
    first = $1
    if (first !~ /\/$/) next
    while (depth > 0 && ind[depth] >= indent) depth--
    prefix = depth > 0 ? dir[depth] : ""
    depth++; ind[depth] = indent; dir[depth] = prefix first
    print prefix first
    rest = substr($0, indent + length(first) + 1)
    while (match(rest, /[a-z][a-z0-9_]*\//)) {
      print prefix first substr(rest, RSTART, RLENGTH)
      rest = substr(rest, RSTART + RLENGTH)
    }
  }' <<<"$layout")
[ "$checked" -ge 10 ] || fail "only $checked folders found in the layout block"

# Options: the names in the README's command-line block and in --help.
readme_opts=$(block "## Command line" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
help_opts=$("$bin" --help | grep -oE -- '(^| )--[a-z][a-z-]*' | tr -d ' ' | sort -u)
[ -n "$help_opts" ] || fail "skystunt --help printed no options"
if [ "$readme_opts" != "$help_opts" ]; then
  fail "options differ between the README and --help:"
  diff <(echo "$readme_opts") <(echo "$help_opts") | sed 's/^/  /' || true
fi

# Environment: quoted upper-case names in the files that read the environment, and the
# SKYSTUNT_ variables of the scripts.
vars=$( { grep -rlE 'getenv' engine app game vehiclekit --include='*.cpp' --include='*.h' |
            xargs grep -ohE '"[A-Z][A-Z0-9_]{2,}"' | tr -d '"'
          grep -ohE '\$\{?SKYSTUNT_[A-Z_]+' scripts/* | tr -d '${'; } | sort -u)
[ -n "$vars" ] || fail "found no environment variables in the sources"
for v in $vars; do
  grep -q "\b$v\b" "$readme" || fail "the program reads \$$v but the README does not mention it"
done

[ $failed -eq 0 ] && echo "ok: $checked folders, $(wc -w <<<"$help_opts") options, $(wc -w <<<"$vars") variables"
exit $failed
