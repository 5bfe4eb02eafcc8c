#!/usr/bin/env bash
# Builds Trimline (release) and starts it. Extra arguments go to the game, for example:
#   ./scripts/run.sh --headless --frames 600
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target trimline
exec ./build/release/app/trimline "$@"
