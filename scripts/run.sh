#!/usr/bin/env bash
# Builds the game (optimised) and its data set, nothing else, and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF >/dev/null
cmake --build build/release --target morvane dataset
exec build/release/bin/morvane "$@"
