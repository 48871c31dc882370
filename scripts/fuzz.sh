#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build for the given number of seconds
# each (default 60), starting from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/build.sh asan
shopt -s nullglob
targets=(build/asan/tests/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets built"; exit 1; }
for t in "${targets[@]}"; do
  [ -f "$t" ] && [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="build/asan/fuzz-corpus/$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/$name"
  echo "== $name for ${seconds}s"
  if [ -d "$seeds" ]; then
    "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 "$corpus" "$seeds"
  else
    "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 "$corpus"
  fi
done
