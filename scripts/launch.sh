#!/usr/bin/env bash
# Starts the simulator and Tavro connected to it, from builds that exist;
# scripts/run.sh builds them and then runs this. When Tavro exits, or this
# script is stopped (SIGTERM, SIGINT), the simulator is stopped too.
#
#   scripts/launch.sh [ARGS...]        the simulator's default HF reader (3F) on
#                                      TCP 127.0.0.1; ARGS go to Tavro
#   scripts/launch.sh NAME [ARGS...]   the simulator configuration NAME of
#                                      tests/sim/configs (NAME.json), Tavro with
#                                      the arguments of NAME.args and ARGS, on
#                                      fresh settings (NAME.ini) in a throwaway
#                                      folder that is removed afterwards
#   TAVRO_SIM_PORT                     the simulator's TCP port (2101)
#   TAVRO_BIN, KELVO_SIM_BIN           the programs (those of build-run)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
tavro_program_env

configs=tests/sim/configs
sim_port=${TAVRO_SIM_PORT:-2101}
tavro_bin=${TAVRO_BIN:-build-run/tavro/tavro}
sim_bin=${KELVO_SIM_BIN:-build-run/tests/sim/kelvo-sim}

# A first argument that is not a switch names a configuration.
name=""
if [ $# -gt 0 ] && [[ "$1" != -* && "$1" != /* ]]; then
  name=$1
  shift
  if [ ! -f "$configs/$name.json" ]; then
    echo "No simulator configuration \"$name\"; there are:" \
      $(cd "$configs" && ls -1 -- *.json | sed 's/\.json$//') >&2
    exit 2
  fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tavro-run.XXXXXX")
sim_pid=""
tavro_pid=""
stop_all() {
  [ -n "$tavro_pid" ] && kill "$tavro_pid" 2>/dev/null || true
  [ -n "$tavro_pid" ] && wait "$tavro_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && wait "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

sim_args=()
tavro_args=()
if [ -n "$name" ]; then
  sim_args+=(--config "$configs/$name.json")
  # A pseudo-terminal has no port to choose.
  grep -q '"tcp-server"' "$configs/$name.json" && sim_args+=(--port "$sim_port")
  if [ -f "$configs/$name.args" ]; then
    read -r -a named_args <"$configs/$name.args" || true
    tavro_args+=("${named_args[@]}")
  fi
  # Fresh settings for each run, never the program folder's: "-myinifile"
  # reads tavro.ini from the user's config folder, which is the throwaway one
  # (so are the port map, the window placements and Stelvane's settings).
  export XDG_CONFIG_HOME="$work/config"
  mkdir -p "$XDG_CONFIG_HOME/tavro"
  [ -f "$configs/$name.ini" ] && cp "$configs/$name.ini" "$XDG_CONFIG_HOME/tavro/tavro.ini"
  tavro_args+=(-myinifile)
else
  sim_args+=(--port "$sim_port")
fi

"$sim_bin" "${sim_args[@]}" >"$work/sim.out" &
sim_pid=$!

# Wait until the simulator is ready (or has given up); it names its links.
ready=0
for _ in $(seq 1 100); do
  if grep -q '^kelvo-sim: ready$' "$work/sim.out"; then
    ready=1
    break
  fi
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ "$ready" -eq 0 ]; then
  echo "The simulator did not start (is port $sim_port in use? TAVRO_SIM_PORT=<port> chooses another)." >&2
  exit 1
fi
cat "$work/sim.out"

# The first link: "kelvo-sim: link <name> <kind> <endpoint>".
read -r _ _ _ kind endpoint < <(grep -m1 '^kelvo-sim: link ' "$work/sim.out")
case "$kind" in
  tcp-server)
    connection="-c3f@$endpoint"
    ;;
  pty)
    # COM9 is the simulator's pseudo-terminal for this run.
    export TAVRO_COMPORTS="COM9=$endpoint"
    connection="-c9"
    ;;
  *)
    echo "The first link of \"$name\" is $kind; Tavro reaches tcp-server and pty links here." >&2
    exit 2
    ;;
esac

"$tavro_bin" "$connection" "${tavro_args[@]}" "$@" &
tavro_pid=$!
set +e
wait "$tavro_pid"
status=$?
set -e
tavro_pid=""
exit "$status"
