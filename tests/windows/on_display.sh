#!/usr/bin/env bash
# Runs a Windows test program under wine on a virtual display of its own, in
# the prefix $TALVORN_WINEPREFIX, and gives its exit status.
#   on_display.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# A prefix's server that outlived an earlier display would put the windows
# there: wait for it to end before this display, and after it.
wait_server() { WINEPREFIX="${TALVORN_WINEPREFIX:-$here/../../build/windows/wineprefix}" \
  "$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver" -w 2>/dev/null || true; }
wait_server
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$here/../../scripts/wine-run.sh" "$@" || status=$?
wait_server
exit $status
