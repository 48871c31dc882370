#!/usr/bin/env bash
# Renders the main window to a PNG (default docs/main-window.png) on the
# offscreen platform; installs what is missing and builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/main-window.png}"
scripts/build.sh default
QT_QPA_PLATFORM=offscreen build/default/tests/app/talvorn-snapshot "$out"
echo "wrote $out"
