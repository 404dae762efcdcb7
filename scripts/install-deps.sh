#!/usr/bin/env bash
# Installs the Debian packages the game, its content tools and its tests need, when missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config ccache
  libsdl2-dev libx11-dev libpng-dev zlib1g-dev libogg-dev libvorbis-dev libmpg123-dev libfreetype-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-linuxlibertine gettext nlohmann-json3-dev
  libmp3lame-dev libebur128-dev libcairo2-dev librsvg2-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils xdotool imagemagick
  dpkg-dev file desktop-file-utils appstream lintian man-db groff-base gettext
  emscripten chromium  # the browser edition (make web) and its tests
)
# Node and npm run the compiler for the browser and its tests; a machine may have them from elsewhere.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
