#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev
  libcairo2-dev librsvg2-dev libpango1.0-dev
  libvorbis-dev libogg-dev
  fonts-dejavu-core fonts-noto-core
  libgtest-dev libgmock-dev libbenchmark-dev
  libtomlplusplus-dev libcli11-dev
  desktop-file-utils appstream
  lintian
  clang-format
  xvfb xauth xdotool
  emscripten node-acorn chromium python3
  clang-14 libclang-rt-14-dev
)
# Node and npm for the browser tests: Debian's, unless a Node.js that brings
# its own npm is installed already (it conflicts with Debian's npm).
command -v node >/dev/null || PACKAGES+=(nodejs)
command -v npm >/dev/null || PACKAGES+=(npm)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
