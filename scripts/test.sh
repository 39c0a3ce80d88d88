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
# run_suite DIR CMAKE_ARGS...
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${1:-}" != "--fast" ]; then
  run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DHALVANE_SANITIZE=ON -DHALVANE_BENCH=OFF
  # A short pass of every fuzz target over its seeds, so that a regression shows.
  bash scripts/fuzz.sh --smoke
  # Every benchmark once, briefly, so that they keep running.
  bash scripts/bench.sh --quick
fi
