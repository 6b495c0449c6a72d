#!/usr/bin/env bash
# Builds the game and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The game and everything installed with it, so that `cmake --install build`
# works after this too.
cmake --build build -j"$(nproc)" --target installed
exec ./build/murkvale "$@"
