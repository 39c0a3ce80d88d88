#!/usr/bin/env bash
# Builds Halvane and runs every test: the format and clang-tidy checks, the
# normal build's suite, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short pass of every fuzz target and of
# every benchmark. The configurations are CMakePresets.json's.
#   scripts/test.sh            everything
#   scripts/test.sh --fast     the checks and the normal build's suite only
# HALVANE_JOBS sets the job count of builds and tests (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=${HALVANE_JOBS:-$(nproc)}
# run_suite PRESET: configure, build and test one configuration.
run_suite() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
}

bash scripts/check-format.sh
run_suite normal
bash scripts/check-tidy.sh build
if [ "${1:-}" != "--fast" ]; then
  run_suite sanitize
  # A short pass of every fuzz target over its seeds, so that a regression shows.
  bash scripts/fuzz.sh --smoke
  # Every benchmark once, briefly, so that they keep running.
  bash scripts/bench.sh --quick
fi
