#!/usr/bin/env bash
# Pictures of the Windows program for the README, taken under wine on a
# virtual display: the main window as start-up leaves it (no adapter) and the
# editor with the Morvane sample database and the model choice of "Creaza",
# into docs/windows-main-window.png, docs/windows-editor.png and
# docs/windows-model-dialog.png (or the folder given). Needs the windows build
# (talvorn.exe and tests/windows/press_button.exe), xvfb-run and xwd (x11-apps).
#   scripts/wine-snapshot.sh [FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe=$root/build/windows/talvorn.exe
[ -f "$exe" ] || { echo "no $exe: cmake --build --preset windows first"; exit 1; }

if [ "${1:-}" = --on-display ]; then
  out=$2
  wineserver="$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver"
  # The window titled $1, once shown, to $2 (xwd, then PNG).
  shoot() {
    local id=
    for _ in $(seq 150); do
      id=$(xwininfo -root -tree | awk -v t="\"$1\":" '$2 == t || index($0, t) { print $1; exit }')
      [ -n "$id" ] && break
      sleep 0.2
    done
    [ -n "$id" ] || { echo "no window \"$1\""; xwininfo -root -tree | grep '"' | head -20; return 1; }
    sleep "${TALVORN_SNAPSHOT_WAIT:-8}"  # the window paints itself (slowly on a busy machine)
    xwd -silent -id "$id" >"$out/shot.xwd"
    python3 "$root/scripts/xwd_to_png.py" "$out/shot.xwd" "$2"
    rm -f "$out/shot.xwd"
  }
  sample=$(mktemp -d)
  trap 'WINEPREFIX=$TALVORN_WINEPREFIX "$wineserver" -k 2>/dev/null; rm -rf "$sample"' EXIT
  "$root/scripts/wine-run.sh" "$exe" >/dev/null 2>&1 &
  shoot "TALVORN V1.0" "$out/windows-main-window.png"
  # "Creaza" pressed as a click would press it.
  "$root/scripts/wine-run.sh" "$root/build/windows/tests/windows/press_button.exe" "TALVORN V1.0" \
    "Creaza" >/dev/null 2>&1
  shoot "Select Panel Type" "$out/windows-model-dialog.png"
  WINEPREFIX=$TALVORN_WINEPREFIX "$wineserver" -k 2>/dev/null || true
  wait || true
  cp "$root/tests/fuzz/seeds/fuzz_mss_decode/small_morvane.mss" "$sample/Bloc_Morvane.mss"
  file=$(WINEPREFIX=$TALVORN_WINEPREFIX WINEDEBUG=-all winepath -w "$sample/Bloc_Morvane.mss")
  "$root/scripts/wine-run.sh" "$exe" "$file" >/dev/null 2>&1 &
  shoot "Gestionare Baza de date - Bloc_Morvane.mss" "$out/windows-editor.png"
  exit 0
fi

out="$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)"
# A prefix of its own, so that no test's windows come into the pictures.
export TALVORN_WINEPREFIX=$root/build/windows/wineprefix-snapshot
"$root/scripts/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1
wineserver="$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver"
WINEPREFIX=$TALVORN_WINEPREFIX "$wineserver" -w 2>/dev/null || true
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --on-display "$out"
WINEPREFIX=$TALVORN_WINEPREFIX "$wineserver" -w 2>/dev/null || true
echo "wrote $out/windows-main-window.png $out/windows-editor.png $out/windows-model-dialog.png"
