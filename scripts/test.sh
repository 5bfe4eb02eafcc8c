#!/usr/bin/env bash
# The whole test suite: installs the dependencies, then builds and runs every test
# in the debug build and in the address + undefined-behaviour sanitizer build, then
# the balancing tool's shards on a one-node Slurm (tests/slurm/run.sh, which also runs that
# stage alone; where Slurm cannot start it is skipped with the reason), then the web build's
# suites under node (the wasm-test preset, with the web build's headless autoplay compared
# with the native one's), then builds the game's page
# (build/web) and tests it in headless chromium (tests/web), and last runs each fuzz
# harness for a short time (TRIMLINE_FUZZ_SECONDS, default 10; 0 leaves it out),
# failing on any finding.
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

echo "=== slurm (the sim's shards as a Slurm array and a merge job) ==="
slurm_start=${SECONDS}
timeout --kill-after=30 240 ./tests/slurm/run.sh build/debug/tools/sim/trimline-sim
echo "=== slurm took $((SECONDS - slurm_start)) s ==="

echo "=== wasm-test (the web build's suites under node) ==="
web_start=${SECONDS}
cmake --preset wasm-test -DTRIMLINE_NATIVE_APP="${PWD}/build/debug/app/trimline"
cmake --build --preset wasm-test -j "${jobs}"
ctest --preset wasm-test -j "${jobs}"
echo "=== wasm-test took $((SECONDS - web_start)) s ==="

echo "=== web page (the game in headless chromium) ==="
page_start=${SECONDS}
./scripts/web.sh
[ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund)
(cd tests/web && TRIMLINE_PYTHON=/usr/bin/python3 node --test --test-concurrency=1 page.test.mjs)
echo "=== web page took $((SECONDS - page_start)) s ==="

fuzz_seconds="${TRIMLINE_FUZZ_SECONDS:-10}"
if [ "${fuzz_seconds}" != "0" ]; then
  echo "=== fuzz (${fuzz_seconds}s a harness) ==="
  ./scripts/install-deps.sh --fuzz
  FUZZ_JOBS="${jobs}" ./scripts/fuzz.sh "${fuzz_seconds}"
fi
