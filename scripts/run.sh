#!/usr/bin/env bash
# Builds HalvaneTest and starts it from the repository root, where its Data
# folder is. Arguments are passed on (see HalvaneTest --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset normal >/dev/null
cmake --build build -j "$(nproc)" --target HalvaneTest
exec ./build/app/HalvaneTest "$@"
