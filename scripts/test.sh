#!/usr/bin/env bash
# Installs what is missing, builds the suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every fuzz target briefly on its corpus,
# checks the formatting, then runs the tests. Exits non-zero on any failure.
#
#   scripts/test.sh            everything
#   FUZZ_SECONDS=60 scripts/test.sh   longer fuzz runs
#   TAVRO_SKIP_FUZZ=1 scripts/test.sh  no fuzz build
#   scripts/test.sh -L shared  extra arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh

tavro_install_deps
jobs=$(tavro_jobs)

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
# Qt keeps some allocations for the life of the process; leak reports would
# be about Qt, not about us.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== format check"
mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -E '^(tavro|stelvane|platform|tests|fuzz|bench)/' || true)
if [ ${#sources[@]} -gt 0 ]; then
  clang-format --dry-run --Werror "${sources[@]}"
fi

echo "== build (sanitizers)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRO_SANITIZE=ON $(tavro_launcher_args) >/dev/null
cmake --build build -j "$jobs"

if [ -z "${TAVRO_SKIP_FUZZ:-}" ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "== fuzz targets"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_FUZZ=ON -DTAVRO_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(tavro_launcher_args) >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_targets
  seconds=${FUZZ_SECONDS:-5}
  for src in fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    work=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
    echo "-- $name (${seconds}s)"
    if ! "build-fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$work.crash-" "$work" >"$work.log" 2>&1; then
      tail -n 60 "$work.log"
      echo "fuzz target $name failed"
      exit 1
    fi
    rm -rf "$work" "$work.log"
  done
fi

echo "== tests"
cd build
ctest -j "$jobs" --output-on-failure --timeout 600 "$@"
