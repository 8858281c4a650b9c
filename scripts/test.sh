#!/usr/bin/env bash
# Builds everything and runs every test: a format check, the API reference
# (no undocumented public declaration), a release build with the whole test
# suite and an install check, the posing tests and the determinism test on the
# portable paths, the determinism test built by Clang,
# the whole suite again under the address, undefined-behaviour and leak
# sanitizers, every fuzzer briefly, then the
# Windows cross builds (32-bit DLLs and tests, built; the 64-bit test suites,
# the renderer's on WGL, and the minimal host run under Wine with Xvfb).
# Installs missing Debian packages first. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
echo "=== format: every C++ source as .clang-format has it"
bash scripts/check-format.sh
echo "=== api reference: every public declaration has its contract"
bash scripts/api-docs.sh
export QT_QPA_PLATFORM=offscreen

run_preset() {
  local preset=$1
  echo "=== ${preset}: configure, build, test"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
}

run_preset release
echo "=== portable: the posing paths without vector code, against the same references"
cmake -S . -B build/portable -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANS_NO_SIMD=ON -DZELVANS_WERROR=ON \
  -DZELVANS_BUILD_RENDERER=OFF -DZELVANS_BUILD_EDITOR=OFF -DZELVANS_BUILD_TOOLS=OFF \
  -DZELVANS_BUILD_BENCHMARKS=OFF -DZELVANS_INSTALL=OFF >/dev/null
cmake --build build/portable --target zelvans_animation_tests zelvans_netplay_tests -j "$jobs"
ctest --test-dir build/portable -R '^(PoseReference|FlatKeys|KeyTimes/FlatKeysTwin|Playback|Blend|Evaluate|Determinism)' -j "$jobs" --output-on-failure
# The same random matches as the release build's Determinism test, compiled by
# Clang: the committed hashes hold across compilers. (The Windows leg runs the
# test too, under Wine, against the same list: other C library, same bits.)
echo "=== clang: the determinism test built by Clang"
CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANS_WERROR=ON \
  -DZELVANS_BUILD_RENDERER=OFF -DZELVANS_BUILD_EDITOR=OFF -DZELVANS_BUILD_TOOLS=OFF \
  -DZELVANS_BUILD_BENCHMARKS=OFF -DZELVANS_INSTALL=OFF >/dev/null
cmake --build build/clang --target zelvans_netplay_tests -j "$jobs"
ctest --test-dir build/clang -R '^Determinism' -j "$jobs" --output-on-failure
echo "=== install: package, minimal host against the installed package"
bash scripts/check-install.sh build/release
run_preset sanitize
echo "=== fuzz: every target briefly"
bash scripts/fuzz.sh "${ZELVANS_FUZZ_SECONDS:-30}"
echo "=== windows: 32-bit DLLs and tests built; 64-bit tests and minimal host under Wine"
bash scripts/windows-build.sh
