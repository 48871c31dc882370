#!/usr/bin/env bash
# Installs what is missing, builds, and starts the panel simulator (a Morvane
# panel in programming mode, unless other options are given) with TALVORN
# connected to it. The link is paced at 9600 baud both ways, so a transfer takes
# its real time (about ten seconds) and the progress bar moves; type
# "paced off" to have it answer at once. Type simulator commands here (tag, unplug, plug, status,
# quit, ...). Closing TALVORN's window stops the simulator, and quitting the
# simulator closes TALVORN.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default
dir=$(mktemp -d)
link="$dir/ttyPANEL"
[ $# -gt 0 ] || set -- --programming
set -- --paced "$@"

build/default/talvorn-panel-sim --link "$link" "$@" <&0 &
sim=$!
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
TALVORN_ADAPTER_TTY="$link" build/default/talvorn &
gui=$!

wait -n "$sim" "$gui" || true
kill "$sim" "$gui" 2>/dev/null || true
wait 2>/dev/null || true
rm -rf "$dir"
