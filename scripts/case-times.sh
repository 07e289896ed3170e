#!/usr/bin/env bash
# Measures the time of every test case in the sanitizer build (build/, as
# scripts/test.sh makes it) and merges them into tests/case-times.txt, which
# packs the test groups (cmake/TavroTestGroups.cmake). Run it on an idle
# machine after tests were added or became faster or slower; the times only
# steer the packing, a stale file never fails a test.
#
#   scripts/case-times.sh            every test
#   scripts/case-times.sh -L views   extra arguments go to ctest (the cases
#                                    that do not run keep their times)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh
jobs=$(tavro_jobs)

tavro_test_env "$root"

json=$(mktemp -d)
trap 'rm -rf "$json"' EXIT
status=0
(cd build && TAVRO_CASE_TIMES_DIR="$json" ctest -j "$jobs" --timeout 600 "$@") || status=$?
cmake -DJSON_DIR="$json" -DTIMES_FILE="$root/tests/case-times.txt" -P cmake/TavroCaseTimes.cmake
exit $status
