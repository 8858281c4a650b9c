#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need.
# Safe to run again: only missing packages are installed.
#
# usage: scripts/install-deps.sh [bench]
#   bench  also the peers the benchmarks compare against (assimp)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  libegl-dev libopengl-dev libglu1-mesa-dev libgl1-mesa-dri libgl-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  fonts-urw-base35 fonts-noto-core
  libstb-dev lib3ds-dev libsdl2-dev
  qt6-base-dev libqt6opengl6-dev
  xvfb xauth xdotool
  doxygen
)
for group in "$@"; do
  case "$group" in
    bench) packages+=(libassimp-dev) ;;
    *) echo "install-deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
