#!/usr/bin/env bash
# Runs every libFuzzer target for a number of seconds each and fails on any
# crash, leak, timeout or sanitizer report. Crashing inputs are kept in
# build/fuzz-runs/<target>/artifacts/.
#
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 30 s, all)
#
# Seeds come from the assets and fixtures a release build generates
# (build/release), when present, and from ../shared/testdata/real.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-30}
shift || true
only=("$@")

bash scripts/install-deps.sh || exit 2
cmake --preset fuzz >/dev/null || exit 2
cmake --build --preset fuzz -j "$(nproc)" || exit 2

# Which file endings seed which target.
declare -A endings=(
  [zvm]="zvm" [zva]="zva" [ms3d]="ms3d" [bvh]="bvh" [3ds]="3ds" [fsm]="fsm" [moves]="fsm"
  [replay]="zvr" [image]="bmp jpg jpeg png tga" [light]="light lgt lit" [particles]="particles psys prt part"
)
seed_roots=("$root/build/release/assets" "$root/build/release/tests/tmp" "$root/../shared/testdata/real" "$root/fuzz/seeds")

collect_seeds() {  # target corpus-dir
  local target=$1 dir=$2 ending
  for ending in ${endings[$target]:-$target}; do
    for r in "${seed_roots[@]}"; do
      [ -d "$r" ] || continue
      find "$r" -type f -iname "*.${ending}" -size -2M -print0 2>/dev/null |
        while IFS= read -r -d '' f; do cp -f "$f" "$dir/seed-$(basename "$f")"; done
    done
  done
  [ -d "$root/fuzz/seeds/$target" ] && cp -f "$root/fuzz/seeds/$target"/* "$dir/" 2>/dev/null
  return 0
}

failed=0
summary=()
shopt -s nullglob
for bin in "$root"/build/fuzz/fuzz/*_fuzzer; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin" _fuzzer)
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " =~ " ${name} " ]]; then continue; fi
  work="$root/build/fuzz-runs/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  collect_seeds "$name" "$work/corpus"
  dict=()
  [ -f "$root/fuzz/dict/$name.dict" ] && dict=(-dict="$root/fuzz/dict/$name.dict")
  # The move runtime's compile step reads .fsm text.
  [ "$name" = moves ] && dict=(-dict="$root/fuzz/dict/fsm.dict")
  echo "=== fuzzing $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$bin" "$work/corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 >"$work/log.txt" 2>&1
  rc=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' | tail -1)
  # Slow inputs (slow-unit-*) are reported, not failures; crashes, leaks,
  # timeouts and out-of-memory inputs are.
  artifacts=("$work"/artifacts/crash-* "$work"/artifacts/leak-* "$work"/artifacts/timeout-* "$work"/artifacts/oom-*)
  if [ $rc -ne 0 ] || [ ${#artifacts[@]} -gt 0 ]; then
    failed=1
    summary+=("$(printf '%-10s %12s  FAILED (see %s)' "$name" "${execs:-?}" "$work/log.txt")")
    tail -n 40 "$work/log.txt"
  else
    summary+=("$(printf '%-10s %12s  ok' "$name" "${execs:-?}")")
  fi
done

echo
printf '%-10s %12s  %s\n' target executions result
printf '%s\n' "${summary[@]}"
if [ ${#summary[@]} -eq 0 ]; then
  echo "no fuzz targets were built"
  exit 2
fi
exit $failed
