#!/usr/bin/env bash
# Renders the windows to PNGs on the offscreen platform: the main window
# (default docs/main-window.png), the editor with a full Morvane database
# (docs/editor.png) and the model dialog (docs/model-dialog.png), into the
# folder of the first argument's file. Installs what is missing and builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/main-window.png}"
dir="$(dirname "$out")"
scripts/build.sh default
snapshot=build/default/tests/app/talvorn-snapshot
"$snapshot" "$out" main
"$snapshot" "$dir/editor.png" editor
"$snapshot" "$dir/model-dialog.png" model-dialog
echo "wrote $out $dir/editor.png $dir/model-dialog.png"
