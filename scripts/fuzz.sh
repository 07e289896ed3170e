#!/usr/bin/env bash
# Builds the fuzz targets with libFuzzer (clang, a build of its own in
# build-fuzz) and runs each on a copy of its seed corpus for a while. A crash
# stops the run and leaves its reproducer next to the work folder; copy it
# into fuzz/corpus/<name>/ so the tests replay it from then on.
#
#   scripts/fuzz.sh             every target, 5 seconds each
#   scripts/fuzz.sh 60          every target, a minute each
#   scripts/fuzz.sh 60 fuzz_ini only the targets named
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

tavro_install_deps
jobs=$(tavro_jobs)
seconds=${1:-5}
shift || true
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for src in fuzz/*.cpp; do
    names+=("$(basename "$src" .cpp)")
  done
fi

export ASAN_OPTIONS=abort_on_error=1
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_FUZZ=ON -DTAVRO_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(tavro_launcher_args) >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${names[@]}"

for name in "${names[@]}"; do
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  echo "-- $name (${seconds}s)"
  if ! "build-fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$work.crash-" "$work" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "fuzz target $name failed; reproducer: $(ls "$work".crash-* 2>/dev/null || echo none)"
    exit 1
  fi
  rm -rf "$work" "$work.log"
done
