#!/usr/bin/env bash
# Drives the windowed host under a virtual X server: waits for its window,
# presses "8" and "l" and checks that the host switched to the trackball
# camera and to wireframe drawing.
# Usage: window_keys.sh PATH/TO/zelvans-view
set -euo pipefail
viewer=$1
log=$(mktemp)
trap 'status=$?; [ $status -eq 0 ] || cat "$log"; rm -f "$log"' EXIT
# A window brings in the X, D-Bus and GLX libraries, whose exit-time
# allocations are not the host's; the headless tests check the host for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" --size 320x240 --frames 600 >"$2" 2>&1 &
  pid=$!
  win=$(timeout 30 xdotool search --sync --name "^zelvans-view$" | head -n1)
  xdotool windowfocus --sync "$win"
  sleep 1
  xdotool key --window "$win" 8
  for _ in $(seq 50); do grep -q "camera: trackball" "$2" && break; sleep 0.2; done
  xdotool key --window "$win" l
  for _ in $(seq 50); do grep -q "wireframe: on" "$2" && break; sleep 0.2; done
  xdotool key --window "$win" Escape
  wait "$pid"
' _ "$viewer" "$log"

cat "$log"
grep -q "camera: auto-trackball" "$log"
grep -q "camera: trackball" "$log"
grep -q "wireframe: on" "$log"
echo "window answered its keys"
