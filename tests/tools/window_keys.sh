#!/usr/bin/env bash
# Drives the windowed host under a virtual X server: waits for its window,
# presses "8" and "l" and checks that the host switched to the trackball
# camera and to wireframe drawing; then plays P1 with the keys (P2 is a
# second, idle person, so P1 is never hit) and checks that P1's moves follow
# them: J kicks, holding D walks forward, holding S crouches, Tab shows
# the training view.
# Usage: window_keys.sh PATH/TO/zelvans-view
set -euo pipefail
viewer=$1
log=$(mktemp)
trap 'status=$?; [ $status -eq 0 ] || cat "$log"; rm -f "$log"' EXIT
# A window brings in the X, D-Bus and GLX libraries, whose exit-time
# allocations are not the host's; the headless tests check the host for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" --size 320x240 --frames 3000 --versus >"$2" 2>&1 &
  pid=$!
  win=$(timeout 30 xdotool search --sync --name "^zelvans-view$" | head -n1)
  xdotool windowfocus --sync "$win"
  sleep 1
  xdotool key --window "$win" 8
  for _ in $(seq 50); do grep -q "camera: trackball" "$2" && break; sleep 0.2; done
  xdotool key --window "$win" l
  for _ in $(seq 50); do grep -q "wireframe: on" "$2" && break; sleep 0.2; done
  wait_for() { for _ in $(seq 50); do grep -q -e "$1" "$2" && return 0; sleep 0.2; done; return 0; }
  xdotool key --window "$win" j
  wait_for "P1 Idle -> Kick (LK)" "$2"
  sleep 1
  xdotool keydown --window "$win" d
  wait_for "P1 Idle -> WalkForward (F)" "$2"
  xdotool keyup --window "$win" d
  sleep 1
  xdotool keydown --window "$win" s
  wait_for "-> Crouch (D)" "$2"
  xdotool keyup --window "$win" s
  xdotool key --window "$win" Tab
  wait_for "training view: on" "$2"
  xdotool key --window "$win" Escape
  wait "$pid"
' _ "$viewer" "$log"

cat "$log"
grep -q "camera: auto-trackball" "$log"
grep -q "camera: trackball" "$log"
grep -q "wireframe: on" "$log"
grep -q "P1 Idle -> Kick (LK)" "$log"
grep -q "P1 Idle -> WalkForward (F)" "$log"
grep -q "P1 .* -> Crouch (D)" "$log"
grep -q "training view: on" "$log"
echo "window answered its keys"
