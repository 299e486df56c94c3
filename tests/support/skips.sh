# Sourced by the end-to-end scripts. skip_or_fail WHY: CTest's skip code on a developer's
# machine, a failure where every test must run (SKYSTUNT_NO_SKIPS set, as scripts/test does).
skip_or_fail() {
  if [ -n "${SKYSTUNT_NO_SKIPS:-}" ] && [ "${SKYSTUNT_NO_SKIPS}" != 0 ]; then
    echo "FAIL: $* (SKYSTUNT_NO_SKIPS is set: this run must have it)" >&2
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}
