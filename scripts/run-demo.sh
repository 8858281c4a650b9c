#!/usr/bin/env bash
# The main job: installs what is missing, builds the engine, the renderer
# plug-in, the sample host and the demo assets, and plays the demo: in a
# window when there is a display, otherwise headless for five seconds of
# frames written as PNG files. Extra arguments go to zelvans-view.
# Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target zelvans-view zvtool

viewer=build/release/apps/zelvans-view
if [ -n "${DISPLAY:-}" ]; then
  echo "Playing the demo in a window (Esc closes it; keys: 1-9 cameras, L F T M P flags)."
  exec "$viewer" "$@"
fi

out=build/release/demo-frames
rm -rf "$out"
"$viewer" --headless --frames 150 --size 800x600 --out "$out" "$@"
echo "No display: the demo ran headless; its frames are in $(pwd)/$out"
echo "(frame_0000.png to frame_0149.png, 30 frames per second)"
