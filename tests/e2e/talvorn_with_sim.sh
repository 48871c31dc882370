#!/usr/bin/env bash
# End to end: the built program finds the simulated adapter through
# TALVORN_ADAPTER_TTY, opens its port and polls the panel once a second.
#   talvorn_with_sim.sh TALVORN SIMULATOR
set -euo pipefail
talvorn="$1"
sim="$2"
source "$(dirname "$0")/with_sim.sh"
mkfifo "$dir/commands"
start_sim "$sim" "$dir/commands"
exec 3> "$dir/commands"
wait_for_sim

# A runtime folder of its own: no other test's program takes this start over.
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$dir" TALVORN_ADAPTER_TTY="$dir/tty" "$talvorn" 2>/dev/null &
started $!

# The start-up poll and one a second after it: wait for three answered polls,
# asking the simulator for its counters now and then (a slow start is fine).
answered() {
  sed -n 's/.*sent statuses \([0-9]*\).*/\1/p' "$dir/sim.out" | tail -n 1
}
for _ in $(seq 60); do
  echo status >&3
  sleep 0.5
  [ "$(answered)" -ge 3 ] 2>/dev/null && break
done
grep -E "received polls|sent statuses" "$dir/sim.out" | tail -n 2
[ "$(answered)" -ge 3 ] 2>/dev/null || { echo "expected at least 3 polls answered"; exit 1; }
echo "end to end: $(answered) polls answered"
