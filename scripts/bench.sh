#!/usr/bin/env bash
# Builds the benchmarks and runs every one of them, printing their figures.
#   scripts/bench.sh           the full runs (minutes)
#   scripts/bench.sh --quick   each benchmark briefly, to see that all of them run (CI does this)
# The ones that need a window run in a private Xvfb session. bench_frame_references
# ends with the ratios of the program's hall, frame, fire and console to
# their references from three views.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=${HALVANE_BENCH_BUILD:-build}
cmake --preset normal -B "$build" -DHALVANE_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

flags=()
[ "${1:-}" = "--quick" ] && flags=(--benchmark_min_time=0.01)
export HALVANE_BIN=$PWD/$build/app/HalvaneTest HALVANE_SOURCE=$PWD
export SDL_VIDEODRIVER=offscreen

for program in "$build"/bench/*/*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  echo "== $(basename "$program")"
  case "$(basename "$program")" in
    bench_frame_loop | bench_frame_references)
      SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1024x768x24" "$program" "${flags[@]}" ;;
    *)
      "$program" "${flags[@]}" ;;
  esac
done
