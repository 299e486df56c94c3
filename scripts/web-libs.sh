# The C and C++ libraries of the web build, made from Debian's own source packages with
# emscripten. Each is built once per source version into its own folder under
# $SKY_WEB_CACHE (outside the build tree, so a fresh clone or a clean build reuses them):
#   $SKY_WEB_CACHE/<source package>-<version>/{include,lib}
# Sourced by scripts/web after lib.sh.

SKY_WEB_CACHE="${SKYSTUNT_WEB_CACHE:-$HOME/.cache/skystunt-web}"
SKY_WEB_APT="$SKY_WEB_CACHE/apt"
# As root, apt's download user cannot write into our folder: download as root.
[[ $(id -u) -eq 0 ]] && SKY_WEB_APT_ROOT=1

# A private apt state that also knows the source packages: a copy of the system's lists
# with deb-src beside every deb entry. The system's own configuration stays as it is.
sky_web_apt() {
  apt-get -o Dir::Etc::SourceList="$SKY_WEB_APT/sources.list" \
    -o Dir::Etc::SourceParts="$SKY_WEB_APT/sources.list.d" \
    -o Dir::State::Lists="$SKY_WEB_APT/lists" \
    -o Dir::Cache="$SKY_WEB_APT/cache" \
    -o Debug::NoLocking=1 ${SKY_WEB_APT_ROOT:+-o APT::Sandbox::User=root} "$@"
}

sky_web_apt_setup() {
  [[ -f "$SKY_WEB_APT/ready" ]] && return 0
  mkdir -p "$SKY_WEB_APT/sources.list.d" "$SKY_WEB_APT/lists/partial" "$SKY_WEB_APT/cache/archives/partial"
  : >"$SKY_WEB_APT/sources.list"
  [[ -f /etc/apt/sources.list ]] && grep -E '^\s*deb\s' /etc/apt/sources.list |
    sed -E 's/^\s*deb\s/deb-src /' >>"$SKY_WEB_APT/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    # deb822 files: the same stanzas, asking for both kinds.
    sed -E 's/^Types:.*/Types: deb deb-src/' "$f" >"$SKY_WEB_APT/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] || continue
    grep -E '^\s*deb\s' "$f" | sed -E 's/^\s*deb\s/deb-src /' >"$SKY_WEB_APT/sources.list.d/$(basename "$f")"
  done
  sky_web_apt update -qq
  touch "$SKY_WEB_APT/ready"
}

# The newest source version apt offers for PKG.
sky_web_src_version() {
  sky_web_apt_setup
  apt-cache -o Dir::Etc::SourceList="$SKY_WEB_APT/sources.list" \
    -o Dir::Etc::SourceParts="$SKY_WEB_APT/sources.list.d" \
    -o Dir::State::Lists="$SKY_WEB_APT/lists" -o Dir::Cache="$SKY_WEB_APT/cache" \
    showsrc --only-source "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# Unpacks PKG's source into a fresh scratch folder; prints the source tree's path.
sky_web_fetch_source() {  # PKG VERSION SCRATCH
  local pkg="$1" version="$2" scratch="$3"
  rm -rf "$scratch" && mkdir -p "$scratch"
  (cd "$scratch" && sky_web_apt source -qq "$pkg=$version" >"$scratch/fetch.log" 2>&1) || {
    cat "$scratch/fetch.log" >&2
    return 1
  }
  find "$scratch" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Configures, builds and installs a CMake project with emscripten.
sky_web_cmake() {  # SOURCE PREFIX ARGS...
  local src="$1" prefix="$2"
  shift 2
  cmake -S "$src" -B "$src/_web" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$SKY_EMSCRIPTEN_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$src/_web.configure.log" 2>&1 || {
    tail -n 40 "$src/_web.configure.log" >&2
    return 1
  }
  cmake --build "$src/_web" -j "$SKY_WEB_JOBS" >"$src/_web.build.log" 2>&1 || {
    tail -n 40 "$src/_web.build.log" >&2
    return 1
  }
  cmake --install "$src/_web" >/dev/null
}

sky_web_build_libsdl2() {
  sky_web_cmake "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

sky_web_build_libsdl2-mixer() {
  # The game makes its own sounds: no decoders are needed beyond plain wave files.
  sky_web_cmake "$1" "$2" -DSDL2_DIR="$SKY_WEB_LIB_libsdl2/lib/cmake/SDL2" \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF
}

sky_web_build_bullet() {
  sky_web_cmake "$1" "$2" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
}

sky_web_build_pugixml() {
  sky_web_cmake "$1" "$2" -DPUGIXML_BUILD_TESTS=OFF
}

sky_web_build_nettle() {
  # Only the hash and cipher library; the public-key half needs GMP and is not used.
  local src="$1" prefix="$2"
  (cd "$src" &&
    emconfigure ./configure --prefix="$prefix" --host=wasm32-unknown-emscripten \
      --disable-shared --disable-assembler --disable-documentation --disable-public-key \
      --disable-openssl --disable-fat >"$src/_web.configure.log" 2>&1 &&
    emmake make -j "$SKY_WEB_JOBS" libnettle.a >"$src/_web.build.log" 2>&1 &&
    mkdir -p "$prefix/lib" "$prefix/include/nettle" &&
    cp libnettle.a "$prefix/lib/" &&
    cp ./*.h "$prefix/include/nettle/") || {
    tail -n 40 "$src"/_web.*.log >&2
    return 1
  }
}

# Builds every library the web build links that is not cached yet; sets SKY_WEB_LIB_<pkg>
# to each one's folder and SKY_WEB_LIB_DIRS to all of them.
SKY_WEB_PACKAGES=(libsdl2 libsdl2-mixer bullet pugixml nettle)
sky_web_libs() {
  SKY_WEB_JOBS="${SKY_WEB_JOBS:-$(sky_jobs)}"
  [[ $SKY_WEB_JOBS -gt 4 ]] && SKY_WEB_JOBS=4
  SKY_EMSCRIPTEN_TOOLCHAIN="$(sky_emscripten_toolchain)"
  SKY_WEB_LIB_DIRS=""
  local pkg version dir src
  for pkg in "${SKY_WEB_PACKAGES[@]}"; do
    version="$(sky_web_src_version "$pkg")"
    [[ -n "$version" ]] || { echo "scripts/web: no Debian source package '$pkg' found" >&2; return 1; }
    dir="$SKY_WEB_CACHE/$pkg-$version"
    if [[ ! -f "$dir/.done" ]]; then
      echo "Building $pkg $version for the web into $dir (once per version) ..."
      local started=$SECONDS
      src="$(sky_web_fetch_source "$pkg" "$version" "$SKY_WEB_CACHE/src/$pkg")" || return 1
      rm -rf "$dir"
      "sky_web_build_$pkg" "$src" "$dir" || { echo "scripts/web: building $pkg failed" >&2; return 1; }
      touch "$dir/.done"
      rm -rf "$SKY_WEB_CACHE/src/$pkg"
      echo "  $pkg done in $((SECONDS - started)) s"
    fi
    printf -v "SKY_WEB_LIB_${pkg//-/_}" '%s' "$dir"
    SKY_WEB_LIB_DIRS+="${SKY_WEB_LIB_DIRS:+;}$dir"
  done
}

sky_emscripten_toolchain() {
  echo "$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake"
}

# playwright-core for the browser tests, from the npm registry, kept beside the libraries.
SKY_PLAYWRIGHT_VERSION=1.66.1
sky_web_test_tools() {
  local dir="$SKY_WEB_CACHE/node" pkg
  pkg="$dir/node_modules/playwright-core/package.json"
  if [[ -f "$pkg" ]] && grep -q "\"version\": \"$SKY_PLAYWRIGHT_VERSION\"" "$pkg"; then return 0; fi
  if ! command -v npm >/dev/null; then
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends npm
  fi
  echo "Installing playwright-core $SKY_PLAYWRIGHT_VERSION into $dir ..."
  mkdir -p "$dir"
  (cd "$dir" && npm install --no-audit --no-fund --silent "playwright-core@$SKY_PLAYWRIGHT_VERSION")
}
