#!/usr/bin/env bash
# Builds Halvane and runs every test: the normal build, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then a short
# pass of every fuzz target and of every benchmark.
#   scripts/test.sh            both configurations
#   scripts/test.sh --fast     the normal build only
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
# run_suite DIR CTEST_FLAGS CMAKE_ARGS...
run_suite() {
  local dir=$1 ctest_flags=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # shellcheck disable=SC2086
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 $ctest_flags
}

run_suite build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${1:-}" != "--fast" ]; then
  # On a loaded machine LeakSanitizer's exit-time tracer now and then crashes
  # while the GL driver's threads end ("Tracer caught signal 11 ... LeakSanitizer
  # has encountered a fatal error") after every check of the test passed: a
  # test that fails in the sanitizer build runs once more, and the output
  # above shows both runs.
  run_suite build-sanitize "--repeat until-pass:2" -DCMAKE_BUILD_TYPE=Debug -DHALVANE_SANITIZE=ON -DHALVANE_BENCH=OFF
  # A short pass of every fuzz target over its seeds, so that a regression shows.
  bash scripts/fuzz.sh --smoke
  # Every benchmark once, briefly, so that they keep running.
  bash scripts/bench.sh --quick
fi
