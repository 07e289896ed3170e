#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the suite once with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (with clang
# where it is installed, else the default compiler; CC/CXX choose another,
# see tavro_compiler_args in deps.sh), then runs the tests, which also replay
# every fuzz corpus (label "fuzz"). Exits non-zero on any failure. The fuzz
# targets' mutation runs are scripts/fuzz.sh.
#
#   scripts/test.sh             everything
#   TAVRO_JOBS=2 scripts/test.sh   two jobs instead of one per core
#   CC=gcc CXX=g++ scripts/test.sh  the same with GCC
#   scripts/test.sh -L shared   extra arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh

tavro_install_deps
jobs=$(tavro_jobs)

tavro_test_env "$root"

echo "== format check"
mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -E '^(tavro|stelvane|platform|tests|fuzz|bench)/' || true)
if [ ${#sources[@]} -gt 0 ]; then
  clang-format --dry-run --Werror "${sources[@]}"
fi

echo "== build (sanitizers)"
tavro_forget_other_compiler build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRO_SANITIZE=ON -DTAVRO_UNITY=ON \
  $(tavro_compiler_args) $(tavro_launcher_args) >/dev/null
cmake --build build -j "$jobs"

echo "== tests"
cd build
ctest -j "$jobs" --output-on-failure --timeout 600 "$@"
