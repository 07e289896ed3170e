#!/usr/bin/env bash
# Installs what is missing, builds Tavro, Stelvane and the device simulator
# and starts the simulator's default reader (address 3F) on TCP
# 127.0.0.1:2101, or one of the configurations of tests/sim/configs, and Tavro
# connected to it. When Tavro exits the simulator is stopped too.
#
#   scripts/run.sh [ARGS...]            simulator and Tavro; ARGS go to Tavro
#   scripts/run.sh NAME [ARGS...]       the simulator configuration NAME
#                                       (gen2, uhf, hob, epc, ascii; see the
#                                       README) with the switches and fresh
#                                       settings it needs
#   scripts/run.sh --no-sim [ARGS...]   Tavro alone with ARGS
#   TAVRO_SIM_PORT=2102 scripts/run.sh  the simulator on another port
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

with_sim=1
if [ "${1:-}" = "--no-sim" ]; then
  with_sim=0
  shift
fi

# A configuration name is checked before the build.
if [ "$with_sim" -eq 1 ] && [ $# -gt 0 ] && [[ "$1" != -* && "$1" != /* ]] &&
  [ ! -f "tests/sim/configs/$1.json" ]; then
  echo "No simulator configuration \"$1\"; there are:" \
    $(cd tests/sim/configs && ls -1 -- *.json | sed 's/\.json$//') >&2
  exit 2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tavro needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  echo "Run it from a desktop session, or under Xvfb: xvfb-run scripts/run.sh" >&2
  exit 1
fi

tavro_install_deps
# The simulator is built with the tests.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_TESTS=ON -DTAVRO_BENCH=OFF \
  $(tavro_launcher_args) >/dev/null
targets=(tavro stelvane)
[ "$with_sim" -eq 1 ] && targets+=(kelvo-sim)
cmake --build build-run -j "$(tavro_jobs)" --target "${targets[@]}"
# Tavro starts Stelvane from its own program folder ("Configure with
# Stelvane").
ln -sfn ../stelvane/app/stelvane build-run/tavro/stelvane

if [ "$with_sim" -eq 0 ]; then
  tavro_program_env
  exec build-run/tavro/tavro "$@"
fi

# The simulator and Tavro, stopped together.
exec scripts/launch.sh "$@"
