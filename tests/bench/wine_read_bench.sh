#!/usr/bin/env bash
# Figures of a paced read of small_morvane through the Windows programs under
# wine, beside the Linux tool: the whole run of `talvorn-mss read` and of
# talvorn.exe's "Citeste" (from the start report of a read), and from the
# simulator's log the per-line turnaround (the panel's last byte of a line to
# the next MSG_READ reaching it). Prints figures only.
#   wine_read_bench.sh LINUX_BUILD WINDOWS_BUILD [ROUNDS]
set -uo pipefail
linux_build=$1 windows_build=$2 rounds=${3:-3}
root="$(cd "$(dirname "$0")/../.." && pwd)"
wine_run=$root/scripts/wine-run.sh
seeds=$root/tests/fuzz/seeds/fuzz_mss_decode
sim=$linux_build/talvorn-panel-sim linux=$linux_build/talvorn-mss
[ -x "$sim" ] && [ -x "$linux" ] || { echo "no Linux build at $linux_build"; exit 1; }
prefix="${TALVORN_WINEPREFIX:-$windows_build/wineprefix}"
export TALVORN_WINEPREFIX=$prefix
"$wine_run" cmd /c exit 0 || { echo "no wine prefix"; exit 1; }
com=29

dir=$(mktemp -d)
sim_pid=
stop_sim() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; sim_pid=; }
trap 'stop_sim; rm -f "$prefix/dosdevices/com$com"; rm -rf "$dir"' EXIT
start_sim() {
  stop_sim
  rm -f "$dir/tty" "$dir/sim.log"
  mkfifo "$dir/in" 2>/dev/null || true
  "$sim" --link "$dir/tty" --programming --paced --memory "$seeds/small_morvane.mss" \
    --log "$dir/sim.log" <"$dir/in" >/dev/null 2>&1 &
  sim_pid=$!
  exec 8>"$dir/in"
  for _ in $(seq 100); do [ -e "$dir/tty" ] && return 0; sleep 0.1; done
  echo "the simulator did not start"; exit 1
}
ln -sfn "$dir/tty" "$prefix/dosdevices/com$com"

# The panel's last byte before each request to the request's arrival, in ms.
turnaround() {
  python3 - "$dir/sim.log" <<'PY'
import statistics, sys
def ms(t):
    h, m, s = t.split(':'); return (int(h) * 3600 + int(m) * 60 + float(s)) * 1000
last, d = None, []
for line in open(sys.argv[1]):
    p = line.split()
    if p[1] == '<': last = ms(p[0])
    elif last is not None: d.append(ms(p[0]) - last); last = None
d.sort()
print(f"turnaround median {statistics.median(d):.0f} ms, mean {statistics.mean(d):.1f} ms, "
      f"p90 {d[int(len(d) * .9)]:.0f} ms, max {d[-1]:.0f} ms over {len(d)} lines")
PY
}

timed() {  # label command...
  local label=$1; shift
  start_sim
  local t0 t1
  t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" -v l="$label" 'BEGIN { printf "%-28s %6.2f s  ", l, b - a }'
  turnaround
}

echo "paced read of small_morvane (wire time 10.41 s), $rounds rounds; load $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq "$rounds"); do
  timed "talvorn-mss (Linux)" "$linux" read --port "$dir/tty" -o "$dir/l.mss"
  timed "talvorn-mss.exe (wine)" "$wine_run" "$windows_build/talvorn-mss.exe" read --port "COM$com" -o "$dir/w.mss"
  cmp -s "$dir/l.mss" "$dir/w.mss" || echo "the two reads differ"
done
