#!/usr/bin/env bash
# Installs what is missing, builds Tavro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tavro needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  echo "Run it from a desktop session, or under Xvfb: xvfb-run scripts/run.sh" >&2
  exit 1
fi

tavro_install_deps
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_TESTS=OFF -DTAVRO_BENCH=OFF \
  $(tavro_launcher_args) >/dev/null
cmake --build build-run -j "$(tavro_jobs)" --target tavro
exec build-run/tavro/tavro "$@"
