#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it. Extra arguments go to the game, e.g.
#   ./scripts/play.sh --headless --frames 300
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVK_BUILD_TESTS=OFF -DVK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build --target varnoketh
exec ./build/bin/varnoketh "$@"
