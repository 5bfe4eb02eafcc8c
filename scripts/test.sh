#!/usr/bin/env bash
# The whole test suite: installs the dependencies, then builds and runs every test
# in the debug build and in the address + undefined-behaviour sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
for preset in ci-debug ci-asan; do
  echo "=== ${preset} ==="
  cmake --preset "${preset}"
  cmake --build --preset "${preset}" -j "${jobs}"
  ctest --preset "${preset}" -j "${jobs}"
done
