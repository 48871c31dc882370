#!/usr/bin/env bash
# Runs a Windows program test under wine with the Linux panel simulator behind
# a COM port of the prefix, as tests/support/remote_panel_sim.h expects: the
# simulator takes its commands from a pipe and answers into a file, in a
# folder of its own; the prefix's port COMn leads to its tty (the registry's
# port list, so that discovery sees the port, and the device link).
#   with_panel_sim.sh LINUX_BUILD COM_NUMBER RUNNER PROGRAM.exe [ARGUMENTS...]
set -uo pipefail
linux_build=$1 com=$2
shift 2
here="$(cd "$(dirname "$0")" && pwd)"
wine_run="$here/../../scripts/wine-run.sh"
sim=$linux_build/talvorn-panel-sim
[ -x "$sim" ] || { echo "no simulator at $sim (build the default preset first)"; exit 1; }
export TALVORN_WINEPREFIX="${TALVORN_WINEPREFIX:-$here/../../build/windows/wineprefix}"
wineserver="$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver"

dir=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -f "$TALVORN_WINEPREFIX/dosdevices/com$com"
  [ -s "$dir/err" ] && { echo "--- the simulator said:"; cat "$dir/err"; }
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/in"
"$sim" --link "$dir/tty" <"$dir/in" >"$dir/out" 2>"$dir/err" &
sim_pid=$!
exec 8>"$dir/in"  # the simulator's commands stay open whoever else writes and closes
for _ in $(seq 100); do [ -e "$dir/tty" ] && break; sleep 0.1; done
[ -e "$dir/tty" ] || { echo "the simulator did not start"; exit 1; }

# The server reads the port list when it starts: write it, then start afresh.
"$wine_run" reg add 'HKLM\Software\Wine\Ports' /v "COM$com" /d "$dir/tty" /f >/dev/null 2>&1 ||
  { echo "no wine prefix"; exit 1; }
WINEPREFIX=$TALVORN_WINEPREFIX "$wineserver" -k 2>/dev/null
WINEPREFIX=$TALVORN_WINEPREFIX "$wineserver" -w 2>/dev/null
ln -sfn "$dir/tty" "$TALVORN_WINEPREFIX/dosdevices/com$com"

export TALVORN_PANEL_SIM_DIR=$dir TALVORN_PANEL_SIM_PORT=COM$com
"$@"
