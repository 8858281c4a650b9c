#!/usr/bin/env bash
# Writes the hash list the determinism test compares against
# (tests/engine/netplay/determinism_hashes.inc) from the release build. Run it
# after a change of the match rules or state, then commit the list: every
# other build (portable, Clang, Windows) must give the same hashes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target zelvans_netplay_tests
ZELVANS_DETERMINISM_WRITE="$(pwd)/tests/engine/netplay/determinism_hashes.inc" \
  build/release/tests/zelvans_netplay_tests --gtest_filter='Determinism.*'
cmake --build --preset release --target zelvans_netplay_tests
build/release/tests/zelvans_netplay_tests --gtest_filter='Determinism.*'
