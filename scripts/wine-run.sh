#!/usr/bin/env bash
# Runs a Windows program of the build under wine64, in a private wine prefix
# (by default beside the Windows build: build/windows/wineprefix, or
# $TALVORN_WINEPREFIX), made on first use; windows appear on $DISPLAY. ctest
# and GoogleTest's test discovery run the built programs through this script.
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="${TALVORN_WINEPREFIX:-$root/build/windows/wineprefix}"
export WINEDEBUG=-all
# No questions about installing Mono or Gecko: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

mkdir -p "$(dirname "$WINEPREFIX")"
# One process makes the prefix; the others wait for it.
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/.talvorn-ready" ]; then
  rm -rf "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
  "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
  touch "$WINEPREFIX/.talvorn-ready"
fi
# Windows not managed by a window manager: Xvfb has none, and wine would wait
# 2 s at every hidden or destroyed window for one to answer.
if [ ! -f "$WINEPREFIX/.talvorn-unmanaged" ]; then
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
  touch "$WINEPREFIX/.talvorn-unmanaged"
fi
# A program that crashes prints wine's backtrace and ends, instead of waiting
# for someone to close a crash dialog on a display nobody sees.
if [ ! -f "$WINEPREFIX/.talvorn-nocrashdialog" ]; then
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
  touch "$WINEPREFIX/.talvorn-nocrashdialog"
fi
# A scaled screen ($TALVORN_WINE_LOGPIXELS, 144 for 150 %): the system's dpi
# is read when the prefix's server starts, so it is set before that.
if [ -n "${TALVORN_WINE_LOGPIXELS:-}" ] && [ ! -f "$WINEPREFIX/.talvorn-dpi-$TALVORN_WINE_LOGPIXELS" ]; then
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$TALVORN_WINE_LOGPIXELS" /f >/dev/null 2>&1
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
  touch "$WINEPREFIX/.talvorn-dpi-$TALVORN_WINE_LOGPIXELS"
fi
flock -u 9
exec 9>&-
# The prefix's server, started here with its output dropped: it takes the
# pseudo-terminals behind the COM ports as its terminal, and when a simulator
# closes one, the hangup makes it print its whole state.
"$(dirname "$wine")/wineserver" >/dev/null 2>&1 </dev/null || true

exec "$wine" "$@"
