#!/usr/bin/env bash
# Starts the simulator's default reader (address 3F) on TCP 127.0.0.1 and
# Tavro connected to it, from builds that exist; scripts/run.sh builds them
# and then runs this. When Tavro exits, or this script is stopped (SIGTERM,
# SIGINT), the simulator is stopped too.
#
#   scripts/launch.sh [ARGS...]   ARGS go to Tavro
#   TAVRO_SIM_PORT                the simulator's port (2101)
#   TAVRO_BIN, KELVO_SIM_BIN      the programs (those of build-run)
set -euo pipefail
cd "$(dirname "$0")/.."

sim_port=${TAVRO_SIM_PORT:-2101}
tavro_bin=${TAVRO_BIN:-build-run/tavro/tavro}
sim_bin=${KELVO_SIM_BIN:-build-run/tests/sim/kelvo-sim}

sim_pid=""
tavro_pid=""
stop_all() {
  [ -n "$tavro_pid" ] && kill "$tavro_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && wait "$sim_pid" 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$sim_bin" --port "$sim_port" &
sim_pid=$!

# Wait until the simulator listens (or has given up).
for _ in $(seq 1 100); do
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "The simulator did not start (is port $sim_port in use?)." >&2
    sim_pid=""
    exit 1
  fi
  if (exec 3<>"/dev/tcp/127.0.0.1/$sim_port") 2>/dev/null; then
    break
  fi
  sleep 0.1
done

"$tavro_bin" "-c3f@127.0.0.1:$sim_port" "$@" &
tavro_pid=$!
set +e
wait "$tavro_pid"
status=$?
set -e
tavro_pid=""
exit "$status"
