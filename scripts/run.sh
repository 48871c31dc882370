#!/usr/bin/env bash
# Installs what is missing, builds TALVORN and starts it. Arguments after the
# script are passed to the program's environment as-is (none are needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default
exec build/default/talvorn "$@"
