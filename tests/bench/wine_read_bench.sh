#!/usr/bin/env bash
# Figures of a paced read of small_morvane through the Windows programs under
# wine, beside the Linux tool: the whole run of `talvorn-mss read`, and its
# read from the first MSG_READ to the panel's last byte; the same span of
# talvorn.exe's "Citeste" (pressed by tests/bench/press_button.cpp, "Citire de
# control" off); and from the simulator's log the per-line turnaround (the
# panel's last byte of a line to the next MSG_READ reaching it). Needs xvfb-run for talvorn.exe. Prints figures only.
#   wine_read_bench.sh LINUX_BUILD WINDOWS_BUILD [ROUNDS]
set -uo pipefail
linux_build=$1 windows_build=$2 rounds=${3:-3}
if [ "$linux_build" = --on-display ]; then
  # talvorn.exe against the simulator behind COM$4: the read pressed once
  # the program polls the panel; ends when the read is over.
  shift; windows_build=$1 sim_log=$2 com=$3
  wine_run="$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run.sh"
  TALVORN_ADAPTER_TTY=COM$com "$wine_run" "$windows_build/talvorn.exe" >/dev/null 2>&1 &
  for _ in $(seq 300); do grep -q '> 1C E3 3E' "$sim_log" 2>/dev/null && break; sleep 0.1; done
  press() { "$wine_run" "$windows_build/tests/windows/press_button.exe" "TALVORN V1.0" "$@"; }
  press "Citire de control" off && sleep 1 && press "Citeste" || exit 1
  for _ in $(seq 600); do
    [ "$(grep -c '> 1C 1E 1E' "$sim_log")" -ge 257 ] && break
    sleep 0.1
  done
  sleep 1
  WINEPREFIX=$TALVORN_WINEPREFIX "$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver" -k
  exit 0
fi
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
trap 'stop_sim; rm -f "$prefix/dosdevices/com$com" "$bench_prefix/dosdevices/com$com"; rm -rf "$dir"' EXIT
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
wineserver="$(dirname "$(command -v wine64 || echo /usr/lib/wine/wine64)")/wineserver"
bench_prefix=$windows_build/wineprefix-bench
TALVORN_WINEPREFIX=$bench_prefix "$wine_run" cmd /c exit 0 || { echo "no wine prefix"; exit 1; }
ln -sfn "$dir/tty" "$prefix/dosdevices/com$com"
ln -sfn "$dir/tty" "$bench_prefix/dosdevices/com$com"

# The panel's last byte before each MSG_READ to the request's arrival, in ms.
turnaround() {
  python3 - "$dir/sim.log" <<'PY'
import statistics, sys
def ms(t):
    h, m, s = t.split(':'); return (int(h) * 3600 + int(m) * 60 + float(s)) * 1000
last, d, reads = None, [], 0
for line in open(sys.argv[1]):
    p = line.split()
    if p[1] == '<': last = ms(p[0])
    else:
        if p[2:5] == ['1C', '1E', '1E']:
            reads += 1
            # The first MSG_READ follows a status answer, not a line.
            if reads > 1 and last is not None: d.append(ms(p[0]) - last)
        last = None
        if len(d) == 256: break  # one read
d.sort()
print(f"turnaround median {statistics.median(d):.0f} ms, mean {statistics.mean(d):.1f} ms, "
      f"p90 {d[int(len(d) * .9)]:.0f} ms, max {d[-1]:.0f} ms over {len(d)} lines")
PY
}

# The read's span in the simulator's log: its first MSG_READ to the panel's
# last byte before the next request after the 257th MSG_READ.
read_span() {
  python3 - "$dir/sim.log" <<'PY'
import sys
def ms(t):
    h, m, s = t.split(':'); return (int(h) * 3600 + int(m) * 60 + float(s)) * 1000
first = last = None; reads = 0
for line in open(sys.argv[1]):
    p = line.split(); t = ms(p[0]); request = p[1] == '>'
    if request and reads >= 257: break
    if request and p[2:5] == ['1C', '1E', '1E']:
        reads += 1
        if first is None: first = t
    elif not request and first is not None: last = t
print(f"{(last - first) / 1000:6.2f} s from the first MSG_READ to the panel's last byte ({reads} requests)")
PY
}

timed() {  # label command...
  local label=$1; shift
  start_sim
  local t0 t1
  t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" -v l="$label" 'BEGIN { printf "%-28s %6.2f s  ", l, b - a }'
  turnaround
  printf "%-28s " ""; read_span
}

echo "paced read of small_morvane (wire time 10.41 s), $rounds rounds; load $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq "$rounds"); do
  timed "talvorn-mss (Linux)" "$linux" read --port "$dir/tty" -o "$dir/l.mss"
  timed "talvorn-mss.exe (wine)" "$wine_run" "$windows_build/talvorn-mss.exe" read --port "COM$com" -o "$dir/w.mss"
  cmp -s "$dir/l.mss" "$dir/w.mss" || echo "the two reads differ"
  if command -v xvfb-run >/dev/null; then
    start_sim
    # talvorn.exe finds the adapter by its port's name (discovery asks the
    # system whether COMn exists): wine makes the devices of the ports that its
    # registry names when its server starts. A server of the prefix from
    # before would also keep the windows off this display.
    WINEPREFIX=$bench_prefix "$wineserver" -k 2>/dev/null || true
    TALVORN_WINEPREFIX=$bench_prefix "$wine_run" reg add 'HKLM\Software\Wine\Ports' /v "COM$com" \
      /d "$(readlink -f "$dir/tty")" /f >/dev/null 2>&1
    WINEPREFIX=$bench_prefix "$wineserver" -w 2>/dev/null || true
    TALVORN_WINEPREFIX=$bench_prefix xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$0" --on-display "$windows_build" "$dir/sim.log" "$com" >/dev/null 2>&1
    printf "%-28s " "talvorn.exe Citeste (wine)"; read_span
    printf "%-28s " ""; turnaround
  fi
done
