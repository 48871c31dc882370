# Sourced by the end-to-end tests: a scratch folder, the panel simulator on a
# pseudo-terminal linked at $dir/tty (a Morvane panel in programming mode), and
# the cleanup of every process started with `started`.
#   start_sim SIMULATOR STDIN
dir=$(mktemp -d)
pids=()
started() { pids+=("$1"); }
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

start_sim() {
  "$1" --link "$dir/tty" --programming < "$2" > "$dir/sim.out" &
  started $!
}
wait_for_sim() {
  for _ in $(seq 100); do [ -e "$dir/tty" ] && return 0; sleep 0.1; done
  echo "the simulator did not start"
  return 1
}
