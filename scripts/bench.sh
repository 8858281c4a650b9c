#!/usr/bin/env bash
# Builds the benchmarks in release mode and prints one table of figures.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=Bvh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target zelvans_benchmarks -j "$(nproc)"
exec build/release/benchmarks/zelvans_benchmarks --benchmark_counters_tabular=true "$@"
