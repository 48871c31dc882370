#!/usr/bin/env bash
# talvorn-mss.exe under wine against the Linux panel simulator, through a COM
# port of the wine prefix that leads to the simulator's pseudo-terminal
# (dosdevices/comN -> the tty): status, a read that gives the bytes the Linux
# tool reads, a send that the Linux tool reads back, and the simulator going
# away in the middle of a read. With --paced it prints the time of one read
# on a 9600-baud link for both tools (a figure, not a check).
#   mss_panel_win.sh LINUX_BUILD WINDOWS_TALVORN_MSS_EXE SEEDS_FOLDER COM_NUMBER [--paced]
set -uo pipefail
linux_build=$1 windows=$2 seeds=$3 com=$4 paced=${5:-}
wine_run="$(cd "$(dirname "$0")/../../scripts" && pwd)/wine-run.sh"
sim=$linux_build/talvorn-panel-sim linux=$linux_build/talvorn-mss
[ -x "$sim" ] && [ -x "$linux" ] || { echo "no Linux build at $linux_build (build the default preset first)"; exit 1; }
prefix="${TALVORN_WINEPREFIX:-$(cd "$(dirname "$0")/../.." && pwd)/build/windows/wineprefix}"
"$wine_run" cmd /c exit 0 || { echo "no wine prefix"; exit 1; }

dir=$(mktemp -d)
# The Linux tool's history and backups go into the scratch folder, never the user's.
export XDG_DATA_HOME="$dir/data"
sim_pid=
stop_sim() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; sim_pid=; }
trap 'stop_sim; rm -f "$prefix/dosdevices/com$com"; rm -rf "$dir"' EXIT
start_sim() {  # simulator options
  stop_sim
  rm -f "$dir/tty"
  mkfifo "$dir/in" 2>/dev/null || true
  "$sim" --link "$dir/tty" --programming "$@" <"$dir/in" >"$dir/sim.out" 2>&1 &
  sim_pid=$!
  exec 8>"$dir/in"  # keeps the simulator's stdin open
  for _ in $(seq 100); do [ -e "$dir/tty" ] && return 0; sleep 0.1; done
  echo "the simulator did not start"; exit 1
}
ln -sfn "$dir/tty" "$prefix/dosdevices/com$com"
port=COM$com
failed=0
fail() { echo "FAILED: $*"; failed=1; }

if [ "$paced" = --paced ]; then
  start_sim --paced --memory "$seeds/small_morvane.mss"
  t0=$(date +%s.%N); "$linux" read --port "$dir/tty" -o "$dir/l.mss" >/dev/null 2>&1; t1=$(date +%s.%N)
  "$wine_run" "$windows" read --port "$port" -o "$dir/w.mss" >/dev/null 2>&1; t2=$(date +%s.%N)
  cmp -s "$dir/l.mss" "$dir/w.mss" || fail "paced reads differ"
  awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "paced read: talvorn-mss %.2f s, talvorn-mss.exe under wine %.2f s (%.3f x)\n", b-a, c-b, (c-b)/(b-a) }'
  exit $failed
fi

start_sim --memory "$seeds/small_morvane.mss"
out=$("$wine_run" "$windows" status --port "$port" 2>&1) || fail "status: $out"
[ "$out" = "$port: Panou Bloc Morvane : Mod Programare" ] || fail "status said: $out"

"$wine_run" "$windows" read --port "$port" -o "$dir/w.mss" >/dev/null 2>&1 || fail "read under wine"
"$linux" read --port "$dir/tty" -o "$dir/l.mss" >/dev/null 2>&1 || fail "read on Linux"
cmp "$dir/l.mss" "$dir/w.mss" || fail "the two reads differ"
cmp -s "$dir/w.mss" "$seeds/erased_morvane.mss" && fail "the read gave the erased memory"

"$wine_run" "$windows" send "$seeds/erased_morvane.mss" --port "$port" >/dev/null 2>&1 || fail "send under wine"
"$linux" read --port "$dir/tty" -o "$dir/back.mss" >/dev/null 2>&1 || fail "read back on Linux"
cmp -n 8709 "$dir/back.mss" "$seeds/erased_morvane.mss" || fail "the panel does not hold what was sent"

# The adapter goes away in the middle of a read: the tool ends with a failure
# instead of waiting for a panel that is gone.
start_sim --paced --memory "$seeds/small_morvane.mss"
"$wine_run" "$windows" read --port "$port" -o "$dir/cut.mss" >"$dir/cut.out" 2>&1 &
reader=$!
sleep 2
stop_sim
for _ in $(seq 150); do kill -0 $reader 2>/dev/null || break; sleep 0.1; done
if kill -0 $reader 2>/dev/null; then
  fail "the read went on after the simulator had gone"
  kill $reader
else
  wait $reader && fail "the cut read ended with success"
  [ -e "$dir/cut.mss" ] && fail "the cut read wrote a file"
fi
cat "$dir/cut.out"

[ $failed -eq 0 ] && echo "status, read, send and a cut read through $port"
exit $failed
