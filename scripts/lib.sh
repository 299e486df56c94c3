# Helpers shared by scripts/play and scripts/test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# sky_install_missing [LIST]: the packages of LIST (default scripts/packages.txt).
sky_install_missing() {
  local list="${1:-$ROOT/scripts/packages.txt}" missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done < "$list"
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Compiler jobs: one per processor this process may use, as far as the free memory allows
# (our heaviest files take about half a gigabyte to compile; a gigabyte a job leaves room
# for the linker and the rest of the machine). SKYSTUNT_JOBS overrides.
SKY_MB_PER_JOB=1000
sky_jobs() {
  if [[ -n "${SKYSTUNT_JOBS:-}" ]]; then
    [[ "$SKYSTUNT_JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "SKYSTUNT_JOBS must be a whole number >= 1" >&2; exit 2; }
    echo "$SKYSTUNT_JOBS"
    return
  fi
  local n mem
  n=$(nproc 2>/dev/null || echo 2)
  mem=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null || echo 0)
  if [[ $mem -gt 0 && $((mem / SKY_MB_PER_JOB)) -lt $n ]]; then n=$((mem / SKY_MB_PER_JOB)); fi
  [[ $n -lt 1 ]] && n=1
  echo "$n"
}

# Roughly how long a first build of STEPS steps takes on JOBS jobs, as words: about 2.1
# processor-seconds a step (the program's 198 steps took 99 s on 4 jobs and 211 s on 2 here,
# without a compiler cache).
sky_estimate() {  # sky_estimate STEPS JOBS
  local seconds=$(( ($1 * 21 / 10 + $2 - 1) / $2 ))
  if [[ $1 -eq 0 ]]; then echo "nothing to build"
  elif [[ $seconds -lt 60 ]]; then echo "under a minute"
  else echo "about $(( (seconds + 30) / 60 )) min"; fi
}

# Compiler output is cached outside the checkout (like the web libraries), so a fresh clone
# builds in minutes once the cache is warm. A launcher the caller already chose wins.
sky_compiler_cache() {
  [[ -n "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]] && return 0
  command -v ccache >/dev/null 2>&1 || return 0
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/skystunt-ccache}"
  # Paths under the checkout are hashed relative to it, and the build folder not at all, so
  # every clone shares the entries (debug info then names the first clone's folder).
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
}

# sky_build PRESET [TARGET...]: configures and builds; without targets, everything.
sky_build() {
  local preset="${1:-release}"
  shift || true
  sky_compiler_cache
  local dir="$ROOT/build/$preset" jobs targets=()
  jobs=$(sky_jobs)
  for t in "$@"; do targets+=(--target "$t"); done
  [[ -f "$dir/build.ninja" ]] || echo "Configuring the $preset build in build/$preset ..."
  (cd "$ROOT" && cmake --preset "$preset" >/dev/null)
  local what="${*:-everything}" fresh=1 steps
  [[ -f "$dir/.ninja_log" ]] && fresh=0
  if [[ $fresh -eq 1 ]]; then
    steps=$(ninja -C "$dir" -t commands "$@" 2>/dev/null | wc -l || echo 0)
    echo "Building $what in build/$preset: $steps steps on $jobs jobs, $(sky_estimate "$steps" "$jobs") for this first build."
  else
    echo "Building $what in build/$preset on $jobs jobs: only what changed since the last build (usually seconds)."
  fi
  (cd "$ROOT" && cmake --build --preset "$preset" -j "$jobs" "${targets[@]}")
}
