#!/usr/bin/env bash
# The Windows setup end to end under wine, in a fresh prefix: a silent install
# (files, file type, list of programs, Start menu), a .mss opened through the
# file type as the Windows shell would open it (the editor shows it), an upgrade
# over the installed copy, the portable zip run from another folder, and a
# silent uninstall that leaves none of the setup's files or keys and every file
# of the user's.
#   installer_test.sh SETUP.exe PORTABLE.zip SAMPLE.mss LICENCE.txt
set -euo pipefail
setup=$1 zip=$2 sample=$3 licence=$4

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver="$(dirname "$wine")/wineserver"
cleanup() { "$wineserver" -k 2>/dev/null || true; [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
fi
"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w

user=$(whoami)
local_app="$WINEPREFIX/drive_c/users/$user/AppData/Local"
dir="$local_app/Programs/TALVORN"
start_menu="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
installed=(talvorn.exe talvorn-mss.exe talvorn.ico LICENTA.txt Ajutor/TALVORN.htm uninstall.exe)
keys=('HKCU\Software\Classes\.mss' 'HKCU\Software\Classes\TALVORN.mss'
      'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TALVORN')

reg_value() {  # KEY NAME ("" for the default value): prints the value's data
  local args=(/v "$2"); [ -z "$2" ] && args=(/ve)
  "$wine" reg query "$1" "${args[@]}" 2>/dev/null | tr -d '\r' |
    awk '{ sub(/^[ \t]+/, "") } $2 ~ /^REG_/ { sub(/^[^ \t]+[ \t]+REG_[A-Z_]+[ \t]+/, ""); print; exit }'
}

install() {
  "$wine" "$setup" /S
  "$wineserver" -w
  for f in "${installed[@]}"; do [ -f "$dir/$f" ] || fail "setup did not install $f"; done
  # The licence page shows the same staged file that is installed.
  cmp -s "$licence" "$dir/LICENTA.txt" || fail "the licence is not the Windows one"
  ! grep -q talvorn-panel-sim "$dir/LICENTA.txt" || fail "the licence names a program not installed"
  [ -f "$start_menu/TALVORN.lnk" ] || fail "no Start menu entry"
  [ "$(reg_value 'HKCU\Software\Classes\.mss' '')" = TALVORN.mss ] || fail ".mss is not TALVORN's type"
  [ "$(reg_value 'HKCU\Software\Classes\TALVORN.mss' '')" = "Baza de date TALVORN" ] || fail "file type name"
  local uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TALVORN'
  [ "$(reg_value "$uninstall" DisplayName)" = TALVORN ] || fail "no entry in the list of programs"
  [ -n "$(reg_value "$uninstall" DisplayVersion)" ] || fail "no version in the list of programs"
  [ "$(reg_value "$uninstall" Publisher)" = Vemora ] || fail "no publisher in the list of programs"
  reg_value "$uninstall" UninstallString | grep -q 'uninstall.exe' || fail "no uninstall command"
}

# The editor's window named after FILE.mss, within 30 s.
wait_for_editor_on() {
  for _ in $(seq 60); do
    xwininfo -root -tree 2>/dev/null | grep -q "Gestionare Baza de date - $1" && return 0
    sleep 0.5
  done
  xwininfo -root -tree | grep '"' | head -20 >&2
  return 1
}

# What the user keeps: a database, a backup and the remembered folder.
mkdir -p "$local_app/talvorn/backups" "$WINEPREFIX/drive_c/users/$user/Documents"
cp "$sample" "$WINEPREFIX/drive_c/users/$user/Documents/bloc12.mss"
cp "$sample" "$local_app/talvorn/backups/2026-12-17_09-15-30_Morvane.mss"
"$wine" reg add 'HKCU\Software\Vemora' /v Path /d 'C:\users\x\bloc12.mss' /f >/dev/null

install

# Open through the file type, as the shell does: .mss -> its type -> the open command.
progid=$(reg_value 'HKCU\Software\Classes\.mss' '')
command=$(reg_value "HKCU\\Software\\Classes\\$progid\\shell\\open\\command" '')
document=$("$wine" winepath -w "$WINEPREFIX/drive_c/users/$user/Documents/bloc12.mss")
program=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$command")
[ -n "$program" ] && grep -q '"%1"' <<<"$command" || fail "open command: $command"
"$wine" "$program" "$document" &
wait_for_editor_on bloc12.mss || fail "the file type did not open bloc12.mss in the editor"
"$wineserver" -k; "$wineserver" -w

# Upgrade in place over the installed copy.
echo "mine" > "$dir/notes.txt"
install
[ -f "$dir/notes.txt" ] || fail "the upgrade removed a file of the user's"
rm "$dir/notes.txt"

# The portable zip runs from any folder.
portable="$work/portable"
mkdir -p "$portable" && (cd "$portable" && unzip -q "$zip")
exe=$(find "$portable" -name talvorn.exe | head -1)
[ -f "$(dirname "$exe")/Ajutor/TALVORN.htm" ] || fail "the zip lacks the help page beside the program"
"$wine" "$exe" "$document" &
wait_for_editor_on bloc12.mss || fail "the portable talvorn.exe did not open bloc12.mss"
"$wineserver" -k; "$wineserver" -w

# Uninstall: the uninstaller copies itself away and returns at once; wait for the files to go.
"$wine" "$dir/uninstall.exe" /S
for _ in $(seq 60); do [ -e "$dir" ] || break; sleep 0.5; done
"$wineserver" -w
[ ! -e "$dir" ] || fail "left behind: $(cd "$dir" && find . -type f)"
[ ! -e "$start_menu/TALVORN.lnk" ] || fail "the Start menu entry stayed"
for k in "${keys[@]}"; do
  ! "$wine" reg query "$k" >/dev/null 2>&1 || fail "the key $k stayed"
done
[ -f "$WINEPREFIX/drive_c/users/$user/Documents/bloc12.mss" ] || fail "a database of the user's went"
[ -f "$local_app/talvorn/backups/2026-12-17_09-15-30_Morvane.mss" ] || fail "a backup went"
[ "$(reg_value 'HKCU\Software\Vemora' Path)" = 'C:\users\x\bloc12.mss' ] || fail "the remembered folder went"
echo "install, open through the file type, upgrade, portable zip and uninstall: all as expected"
