#!/usr/bin/env bash
# Builds the benchmarks in release mode and prints one table of figures,
# with assimp (installed here) timed on the same files for the ratios.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=Bvh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh bench
cmake --preset release >/dev/null
cmake --build --preset release --target zelvans_benchmarks -j "$(nproc)"
exec build/release/benchmarks/zelvans_benchmarks "$@"
