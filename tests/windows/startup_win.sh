#!/usr/bin/env bash
# talvorn.exe starts under wine on a virtual display, shows its main window
# with its title and finds its help page beside it.
#   startup_win.sh TALVORN.EXE
set -euo pipefail
exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
# A prefix's server that outlived an earlier display would put the windows
# there: wait for it to end before this display, and after it.
wait_server() { WINEPREFIX="${TALVORN_WINEPREFIX:-$here/../../build/windows/wineprefix}" \
  "$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver" -w 2>/dev/null || true; }
wait_server
out=$(TALVORN_STARTUP_REPORT=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$here/../../scripts/wine-run.sh" "$exe" 2>&1 || true)
# (wine's own processes may complain when the display goes away: the report decides.)
wait_server
out=${out//$'\r'/}  # the console of wine ends lines with CR LF
echo "$out"
grep -qx "window shown: TALVORN V1.0" <<<"$out"
grep -q "^help page: .*\\\\Ajutor\\\\TALVORN.htm (found)$" <<<"$out"
