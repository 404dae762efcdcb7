#!/usr/bin/env bash
# Builds the libraries of the browser edition (zlib, libpng, FreeType, Ogg, Vorbis, mpg123, SDL2) to
# WebAssembly from Debian's source packages, and prints the folder they were installed into.
#
# The result is kept in a cache shared by every checkout on the machine, keyed on this script and the
# compiler's version, so only the first build on a machine pays for it (a few minutes); later ones
# print the folder at once. Nothing is downloaded but Debian's own source packages, through apt-get.
#   LW_WEB_DEPS=DIR  the cache (default: $XDG_CACHE_HOME/lanternward/web-deps, or ~/.cache/...)
#   JOBS=N           parallel compile jobs
# Progress goes to stderr, so that `prefix=$(scripts/web-deps.sh)` works.
set -euo pipefail

libs=(zlib libpng1.6 freetype libogg libvorbis mpg123 libsdl2)
jobs=${JOBS:-$(nproc)}
say() { echo "web-deps: $*" >&2; }

command -v emcc >/dev/null || { say "emcc is missing: run scripts/install-deps.sh"; exit 1; }
# Debian's emscripten finds its JavaScript helpers (acorn) through NODE_PATH, and Node 20's own fetch
# breaks the compiler's configure checks that run programs under node.
export NODE_PATH=/usr/share/nodejs
node_run="/usr/bin/node;--no-experimental-fetch"

key=$( { sha256sum "$0" | cut -c1-64; emcc --version | sed -n 1p; } | sha256sum | cut -c1-16)
root=${LW_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/lanternward/web-deps}/$key
prefix=$root/prefix
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$root/src" "$root/build" "$prefix"

# apt-get source needs a deb-src entry for the archive the machine installs from; add one beside the
# machine's own entry, for the same addresses and suites. The security archive is left out: its
# mirror here serves no sources, and the release's own sources build the same libraries.
if ! apt-get source --print-uris zlib >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  list=/etc/apt/sources.list.d/lanternward-deb-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    say "adding $list.sources (deb-src for the machine's Debian archive)"
    awk -v RS= -v ORS='\n\n' '!/debian-security/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      /etc/apt/sources.list.d/debian.sources | $sudo tee "$list.sources" >/dev/null
  else
    say "adding $list.list (deb-src for the machine's Debian archive)"
    grep -h '^deb ' /etc/apt/sources.list | grep -v debian-security | sed 's/^deb /deb-src /' | $sudo tee "$list.list" >/dev/null
  fi
  $sudo apt-get update -qq
fi

# The steps below chain with && because set -e does not reach into a function called from an if.
# Some mirrors lack the upstream tarball's detached signature (.asc), which makes apt-get source give
# up. Then the other files are fetched by apt itself, each checked against the hash in the archive's
# signed index, and unpacked without the signature.
fetch_without_signature() {
  rm -rf ./*
  apt-get source --print-uris -qq --only-source "$1" | while read -r uri file _size hash; do
    case $file in *.asc) continue ;; esac
    /usr/lib/apt/apt-helper download-file "${uri//\'/}" "$file" "$hash" >/dev/null || exit 1
  done &&
    dpkg-source -x --no-check ./*.dsc >/dev/null
}

# One library's source tree: apt-get source unpacks it once into src/NAME/.
source_of() {
  local name=$1 dir=$root/src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq --only-source "$name" >/dev/null 2>"$dir/apt.log") ||
      (cd "$dir" && fetch_without_signature "$name" >>"$dir/apt.log" 2>&1) ||
      { cat "$dir/apt.log" >&2; say "apt-get source $name failed"; exit 1; }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

cmake_lib() {
  local src=$1 build=$2; shift 2
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$node_run" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="-O2 -msimd128" "$@" >"$build.log" 2>&1 &&
    cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 &&
    cmake --install "$build" >>"$build.log" 2>&1
}

build_lib() {
  local name=$1 src build=$root/build/$1
  src=$(source_of "$name") || return 1
  rm -rf "$build" "$build.log"
  case $name in
  zlib)
    cp -a "$src" "$build"
    (cd "$build" && CFLAGS="-O2 -msimd128" emconfigure ./configure --static --prefix="$prefix" &&
      emmake make -j "$jobs" libz.a && emmake make install) >"$build.log" 2>&1 ;;
  libpng1.6)
    cmake_lib "$src" "$build" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
      -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix" ;;
  freetype)
    # With the zlib built above: without one, FreeType compiles its own copy into the library, and
    # the game's link then finds every zlib function twice.
    cmake_lib "$src" "$build" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
      -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" ;;
  libogg)
    cmake_lib "$src" "$build" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF ;;
  libvorbis)
    cmake_lib "$src" "$build" -DBUILD_TESTING=OFF ;;
  mpg123)
    # Its CMake list uses check_type_size without including the module that defines it.
    grep -q 'include(CheckTypeSize)' "$src/ports/cmake/src/CMakeLists.txt" ||
      sed -i '1i include(CheckTypeSize)' "$src/ports/cmake/src/CMakeLists.txt"
    cmake_lib "$src/ports/cmake" "$build" -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF \
      -DNO_MOREINFO=ON -DNETWORK=OFF ;;
  libsdl2)
    cmake_lib "$src" "$build" -DSDL_THREADS=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF ;;
  esac
}

n=0
for lib in "${libs[@]}"; do
  n=$((n + 1))
  if [ -f "$prefix/.done-$lib" ]; then
    say "[$n/${#libs[@]}] $lib: already built"
    continue
  fi
  say "[$n/${#libs[@]}] $lib: building (log: $root/build/$lib.log)"
  start=$SECONDS
  if ! build_lib "$lib"; then
    tail -30 "$root/build/$lib.log" >&2 || true
    say "$lib failed; the whole log is $root/build/$lib.log"
    exit 1
  fi
  touch "$prefix/.done-$lib"
  say "[$n/${#libs[@]}] $lib: done in $((SECONDS - start)) s"
done
touch "$prefix/.complete"
echo "$prefix"
