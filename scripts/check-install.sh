#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, builds examples/minimal_host
# against that prefix alone and runs it headless.
# usage: scripts/check-install.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/check-install.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
# Copy the example out of the source tree so nothing can reach back into it.
cp -r examples/minimal_host "$work/src"
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/build" >/dev/null
LD_LIBRARY_PATH="$work/prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$work/build/minimal_host"
PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --modversion zelvans
