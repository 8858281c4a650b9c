#!/usr/bin/env bash
# Builds the API reference of the public headers with Doxygen into
# build/api-docs/html (open build/api-docs/html/index.html). Fails, listing
# them, on any warning: a public declaration without its contract is one.
# usage: scripts/api-docs.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/api-docs}
mkdir -p "$out"
log="$out/warnings.txt"
status=0
{ cat docs/api/Doxyfile; echo "OUTPUT_DIRECTORY = $out"; echo "WARN_LOGFILE = $log"; } |
  doxygen - >/dev/null || status=$?
count=$(grep -c . "$log" || true)
if [ "$status" -ne 0 ] || [ "$count" -ne 0 ]; then
  cat "$log" >&2
  echo "api-docs.sh: $count warning(s); the reference is in $out/html" >&2
  exit 1
fi
echo "api-docs.sh: no warnings; open $out/html/index.html"
