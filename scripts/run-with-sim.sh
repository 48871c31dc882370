#!/usr/bin/env bash
# Installs what is missing, builds, and starts the panel simulator (a Morvane
# panel in programming mode, unless other options are given) with TALVORN
# connected to it. Type simulator commands here (tag, unplug, plug, status,
# quit, ...); closing TALVORN's window also stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default
dir=$(mktemp -d)
link="$dir/ttyPANEL"
[ $# -gt 0 ] || set -- --programming

start_talvorn() {
  for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
  TALVORN_ADAPTER_TTY="$link" build/default/talvorn || true
  kill -TERM "$1" 2>/dev/null || true
}
start_talvorn $$ &
exec build/default/talvorn-panel-sim --link "$link" "$@"
