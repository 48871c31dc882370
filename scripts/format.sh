#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format (clang-format 14,
# Debian 12's). With --check it changes nothing and fails on any difference.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!:tests/layers/upward/*')
if [ "${1:-}" = --check ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
