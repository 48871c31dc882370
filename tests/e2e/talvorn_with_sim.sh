#!/usr/bin/env bash
# End to end: the built program finds the simulated adapter through
# TALVORN_ADAPTER_TTY, opens its port and polls the panel once a second.
#   talvorn_with_sim.sh TALVORN SIMULATOR
set -euo pipefail
talvorn="$1"
sim="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/commands"

"$sim" --link "$dir/tty" --programming < "$dir/commands" > "$dir/sim.out" &
sim_pid=$!
exec 3> "$dir/commands"
for _ in $(seq 50); do [ -e "$dir/tty" ] && break; sleep 0.1; done

QT_QPA_PLATFORM=offscreen TALVORN_ADAPTER_TTY="$dir/tty" timeout 4.5 "$talvorn" || true
echo status >&3
sleep 0.5
echo quit >&3
wait "$sim_pid"
cat "$dir/sim.out"

polls=$(sed -n 's/.*received polls \([0-9]*\).*/\1/p' "$dir/sim.out")
statuses=$(sed -n 's/.*sent statuses \([0-9]*\).*/\1/p' "$dir/sim.out")
# The start-up poll and one a second after it: at least three in 4.5 s.
[ "${polls:-0}" -ge 3 ] && [ "${statuses:-0}" -ge 3 ] || { echo "expected at least 3 polls answered"; exit 1; }
echo "end to end: $polls polls answered"
