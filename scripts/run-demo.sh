#!/usr/bin/env bash
# The main job: installs what is missing, builds the engine, the renderer
# plug-in, the sample host and the demo assets, and plays the fight: in a
# window when there is a display (you against the computer), otherwise
# headless from the bundled script (a combo, a blocked kick and a KO), its
# frames written as PNG files and its events printed. Extra arguments go to
# zelvans-view.
# Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target zelvans-view zvtool

viewer=build/release/apps/zelvans-view
if [ -n "${DISPLAY:-}" ]; then
  echo "Playing the fight in a window: arrows or W A S D move, U I J K punch and kick,"
  echo "Tab the training view, Esc quits (a game controller plays P1 too)."
  exec "$viewer" "$@"
fi

out=build/release/demo-frames
rm -rf "$out"
"$viewer" --headless --inputs examples/fight/demo_fight.txt --frames 660 --size 800x600 --out "$out" "$@"
echo "No display: the fight ran headless from examples/fight/demo_fight.txt;"
echo "its frames are in $(pwd)/$out (frame_0000.png to frame_0659.png, 60 per second;"
echo "frame_NNNN.png shows the events printed for frame NNNN + 1)."
