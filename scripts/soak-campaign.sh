#!/usr/bin/env bash
# The long soak campaign: the soak run of the end-to-end tests for ten minutes
# (its checks hold on any machine: heap, GL objects, GL errors, console), then
# the drift of the frame time between its first and second half, as figures
# for a person to judge. They follow the machine's load, so no test asserts
# them; run this on a quiet machine.
#   scripts/soak-campaign.sh [SECONDS] [BUILD_DIR]    (600 and build/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=${2:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target HalvaneTest >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
HALVANE_BIN="$PWD/$build/app/HalvaneTest" HALVANE_SOURCE="$PWD" HALVANE_SOAK_SECONDS="$seconds" \
  python3 tests/e2e/test_soak.py -v >"$log" 2>&1 || status=$?
cat "$log"
echo
echo "soak of $seconds seconds: checks $([ "$status" = 0 ] && echo passed || echo FAILED)"
grep -E '^(frame medians ms|drift):' "$log" || echo "no frame figures (the run ended too early)"
exit "$status"
