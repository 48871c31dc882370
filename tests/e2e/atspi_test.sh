#!/usr/bin/env bash
# The built program on a real X server (Xvfb) with the accessibility bus, against
# the panel simulator: what screen readers and GUI automation find in its main
# window.   atspi_test.sh TALVORN SIMULATOR
set -euo pipefail
talvorn="$1"
sim="$2"
here="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${TALVORN_IN_SESSION:-}" ]; then
  export TALVORN_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$dir/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$dir/display")"

/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
pids+=($!)
sleep 0.5

"$sim" --link "$dir/tty" --programming < /dev/null > "$dir/sim.out" &
pids+=($!)
for _ in $(seq 50); do [ -e "$dir/tty" ] && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 TALVORN_ADAPTER_TTY="$dir/tty" \
  "$talvorn" 2>/dev/null &
pids+=($!)

/usr/bin/python3 "$here/atspi_main_window.py"
