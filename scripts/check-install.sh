#!/usr/bin/env bash
# Installs a built tree into a temporary prefix; runs the installed programs
# from there (they find the installed library by themselves); builds
# examples/minimal_host and the examples of examples/ against that prefix
# alone and runs them headless on the build's generated assets.
# usage: scripts/check-install.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/check-install.sh BUILD_DIR}
assets=$(cd "$build/assets" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
prefix="$work/prefix"
# No LD_LIBRARY_PATH anywhere below: what runs must find the package alone.
unset LD_LIBRARY_PATH
echo "installed programs:"
for program in zvtool zelvans-view Movegraph; do
  if [ -x "$prefix/bin/$program" ]; then
    runpath=$(readelf -d "$prefix/bin/$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    echo "  $program: RUNPATH $runpath"
  fi
done
"$prefix/bin/zvtool" info "$assets/fighter.ms3d" | head -3
"$prefix/bin/zelvans-view" --help | head -1

# Copy the examples out of the source tree so nothing can reach back into it.
cp -r examples/minimal_host "$work/minimal_host"
cmake -S "$work/minimal_host" -B "$work/build-minimal" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/build-minimal" >/dev/null
"$work/build-minimal/minimal_host"
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --modversion zelvans

cp -r examples "$work/examples"
cmake -S "$work/examples" -B "$work/build-examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/build-examples" >/dev/null
bin="$work/build-examples"
echo "=== example play_clip"
"$bin/play_clip" "$assets/fighter.ms3d" "$assets/fighter_punch.bvh" 3
echo "=== example render_frame"
"$bin/render_frame" "$assets" "$work/render_frame.png"
echo "=== example hit_boxes"
"$bin/hit_boxes" "$assets" "$work/hit_boxes.png"
echo "=== example match_rollback"
"$bin/match_rollback" "$assets"
