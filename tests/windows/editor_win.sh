#!/usr/bin/env bash
# `talvorn.exe FILE.mss` under wine on a virtual display opens the file in the
# editor window, with its title and its tables filled from the file.
#   editor_win.sh TALVORN.EXE FILE.mss RESIDENTS CODES
set -euo pipefail
exe=$1 mss=$2 residents=$3 codes=$4
here="$(cd "$(dirname "$0")" && pwd)"
export WINEPREFIX="${TALVORN_WINEPREFIX:-$here/../../build/windows/wineprefix}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A name with diacritics: the command line reaches the program whole.
cp "$mss" "$dir/Stefanescu-Ştefan.mss"
"$here/../../scripts/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1
file=$(WINEDEBUG=-all winepath -w "$dir/Stefanescu-Ştefan.mss")
# A prefix's server that outlived an earlier display would put the windows
# there: wait for it to end before this display, and after it.
wait_server() { WINEPREFIX="${TALVORN_WINEPREFIX:-$here/../../build/windows/wineprefix}" \
  "$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver" -w 2>/dev/null || true; }
wait_server
out=$(TALVORN_STARTUP_REPORT=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$here/../../scripts/wine-run.sh" "$exe" "$file" 2>&1 || true)
wait_server
out=${out//$'\r'/}
echo "$out"
grep -qx "editor shown: Gestionare Baza de date - Stefanescu-Ştefan.mss" <<<"$out"
grep -qx "residents: $residents rows ($residents / 255)" <<<"$out"
grep -qx "codes: $codes rows ($codes / 1000)" <<<"$out"
