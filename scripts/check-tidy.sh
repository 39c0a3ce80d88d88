#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy checks over every C++ source
# file of a configured build (its compile_commands.json) and fails on any
# finding.
#   scripts/check-tidy.sh [BUILD_DIR]   (default: build)
# HALVANE_JOBS sets how many files are checked at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-tidy.sh: no $build/compile_commands.json; configure first (cmake --preset normal)" >&2
  exit 1
fi
log=$build/clang-tidy.log
# Only the repository's own files; the build folder's generated sources are left out.
if run-clang-tidy -j "${HALVANE_JOBS:-$(nproc)}" -p "$build" -quiet \
  "^$PWD/(app|ase|bench|effects|examples|files|fuzz|math|render|scene|script|tests|tools|ui)/" >"$log" 2>&1; then
  echo "check-tidy.sh: clean"
else
  # The findings alone, once each, without the colours clang-tidy writes.
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(warning|error): ' | sort -u >&2 || tail -n 30 "$log" >&2
  echo "check-tidy.sh: findings above (the whole output: $log)" >&2
  exit 1
fi
