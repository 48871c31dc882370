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

source "$here/with_sim.sh"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$dir/display" 2>/dev/null &
started $!
for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$dir/display")"

/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
started $!
sleep 0.5

start_sim "$sim" /dev/null
wait_for_sim

# A runtime folder of its own: no other test's program takes this start over.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 XDG_RUNTIME_DIR="$dir" \
  TALVORN_ADAPTER_TTY="$dir/tty" "$talvorn" 2>/dev/null &
started $!

/usr/bin/python3 "$here/atspi_main_window.py"
