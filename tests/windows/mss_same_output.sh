#!/usr/bin/env bash
# talvorn-mss.exe under wine gives what talvorn-mss gives on Linux, byte for
# byte on stdout and stderr, with the same exit status, for the offline
# commands on real files: good and rejected databases, a missing file, a
# folder, a name with diacritics, CSV written to stdout and into files.
#   mss_same_output.sh LINUX_TALVORN_MSS WINDOWS_TALVORN_MSS_EXE SEEDS_FOLDER
set -uo pipefail
linux=$1 windows=$2 seeds=$3
wine_run="$(cd "$(dirname "$0")/../../scripts" && pwd)/wine-run.sh"
[ -x "$linux" ] || { echo "no Linux talvorn-mss at $linux (build the default preset first)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$seeds"/*.mss .
cp full_kestrin.mss 'Stefanescu-Ştefan.mss'
mkdir folder.mss

cases=(
  "show full_kestrin.mss"
  "show --json small_morvane.mss"
  "show erased_morvane.mss"
  "show Stefanescu-Ştefan.mss"
  "check full_kestrin.mss"
  "check --json small_morvane.mss"
  "diff full_kestrin.mss small_morvane.mss"
  "diff --json erased_morvane.mss small_morvane.mss"
  "diff full_kestrin.mss Stefanescu-Ştefan.mss"
  "export full_kestrin.mss --residents - "
  "export small_morvane.mss --codes -"
  "export small_morvane.mss --residents -"
  "export small_morvane.mss --residents - --separator ;"
  "export small_morvane.mss --residents - --codes -"
  "show --json missing.mss"
  "diff --json small_morvane.mss folder.mss"
  "show header_only.mss"
  "show missing.mss"
  "show folder.mss"
  "export full_kestrin.mss --codes full_kestrin.mss"
  "bogus"
  "--help"
  "show --help"
)

failed=0
run_case() {  # the command line, word by word
  "$linux" "$@" >linux.out 2>linux.err
  local linux_status=$?
  "$wine_run" "$windows" "$@" >windows.out 2>windows.err
  local windows_status=$?
  if [ $linux_status -ne $windows_status ] || ! cmp -s linux.out windows.out || ! cmp -s linux.err windows.err; then
    echo "DIFFERS: talvorn-mss $* (status $linux_status on Linux, $windows_status under wine)"
    diff linux.out windows.out | head -20
    diff linux.err windows.err | head -20
    failed=1
  fi
}
for c in "${cases[@]}"; do
  read -r -a words <<<"$c"
  run_case "${words[@]}"
done

# Files written: the same bytes in both.
"$linux" export small_morvane.mss --residents lr.csv --codes lc.csv >/dev/null 2>&1
"$wine_run" "$windows" export small_morvane.mss --residents wr.csv --codes wc.csv >/dev/null 2>&1
cmp lr.csv wr.csv && cmp lc.csv wc.csv || { echo "DIFFERS: exported CSV files"; failed=1; }
cp erased_morvane.mss l.mss && cp erased_morvane.mss w.mss
"$linux" import l.mss --residents lr.csv --codes lc.csv >/dev/null 2>&1
"$wine_run" "$windows" import w.mss --residents lr.csv --codes lc.csv >/dev/null 2>&1
cmp l.mss w.mss || { echo "DIFFERS: imported database"; failed=1; }
cmp -s l.mss erased_morvane.mss && { echo "the import changed nothing: no case"; failed=1; }

[ $failed -eq 0 ] && echo "same output for ${#cases[@]} command lines and the written files"
exit $failed
