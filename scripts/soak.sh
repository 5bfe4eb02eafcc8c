#!/usr/bin/env bash
# The long soak: one headless autoplay of many levels in one process, the bot misjudging hairs and
# obstacles at random (skill 0.9: it wins about two levels in five, loses and tries again) and the adverts loading, failing
# and being skipped at random:
#   ./scripts/soak.sh [levels] [program]
#   (default: 1000 levels, the address + leak + undefined-behaviour sanitizer build, built if needed)
# Prints the resident memory (VmRSS) at the start and every 100 levels, and fails on any sanitizer
# report, on an exit status other than 0, or when the run does not play every level. Give the
# release build (./build/release/app/trimline) for figures without the sanitizers' own memory.
# SEED sets the seed (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${1:-1000}
app=${2:-}
seed=${SEED:-1}

if [ -z "$app" ]; then
  cmake --preset ci-asan >/dev/null
  cmake --build --preset ci-asan --target trimline >/dev/null
  app=./build/asan/app/trimline
fi
app=$(realpath "$app")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/out.txt"

# A small quarantine, so that the sanitizer's store of freed blocks fills early and the memory
# figures show the game's own growth; leaks are looked for at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

rss() { awk '/^VmRSS:/ { printf "%.1f MB", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo "gone"; }

started=$(date +%s)
"$app" --headless --autoplay --levels "$levels" --seed "$seed" --skill 0.9 --data-dir "$work/private" \
  --ads "fill=0.6,load-fail=0.1,show-fail=0.2,skip=0.2,duplicate-close=0.1" >"$out" 2>&1 &
pid=$!
echo "soak: $levels levels, seed $seed, $app"
mark=0
while kill -0 "$pid" 2>/dev/null; do
  played=$(grep -c '^level ' "$out" || true)
  if [ "$played" -ge "$mark" ]; then
    printf 'soak: level %5d  RSS %s\n' "$played" "$(rss "$pid")"
    mark=$(((played / 100 + 1) * 100))
  fi
  sleep 0.05
done
status=0
wait "$pid" || status=$?
played=$(grep -c '^level ' "$out" || true)
echo "soak: $played levels in $(($(date +%s) - started)) s, exit status $status"
tail -n 1 "$out"

failed=0
if grep -nE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: ' "$out" >&2; then
  echo "soak: the sanitizers reported the above" >&2
  failed=1
fi
if [ "$status" -ne 0 ] || [ "$played" -ne "$levels" ]; then
  echo "soak: the run did not play its $levels levels (exit status $status); its last lines:" >&2
  tail -n 20 "$out" >&2
  failed=1
fi
exit "$failed"
