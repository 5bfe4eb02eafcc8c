#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the "fuzz" preset: clang 14, address and undefined-behaviour
# sanitizers) and runs each for SECONDS (default 60) on its checked-in seeds and dictionary.
# Prints the executions of each harness and any finding; exits non-zero when something was found.
#   scripts/fuzz.sh [SECONDS]
# Inputs the fuzzer learns go to build/fuzz/corpus/<harness>/ (not the checked-in seeds), findings to
# build/fuzz/findings/<harness>/. A finding worth keeping is copied to fuzz/findings/<harness>/ by hand.
# FUZZ_HARNESSES="save scene" runs only those; FUZZ_JOBS sets the build's jobs (default 6).
# A finding kept in fuzz/findings/<harness>/ gets a line in fuzz/findings/findings.json with the
# message it must give once mended; the test suite runs each (FuzzFindings.*).
set -uo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz: SECONDS must be a whole number of at least 1, not \"$seconds\"" >&2
  exit 2
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

all=(save preferences data scene localization input_script option_values sim_profiles sim_results sim_merge replay)
read -r -a harnesses <<<"${FUZZ_HARNESSES:-${all[*]}}"

missing=()
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  ./scripts/install-deps.sh --fuzz || exit 1
fi

targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --preset fuzz >/dev/null || { echo "fuzz: configuring the fuzz preset failed" >&2; exit 1; }
cmake --build --preset fuzz -j "${FUZZ_JOBS:-6}" --target "${targets[@]}" || { echo "fuzz: the build failed" >&2; exit 1; }

out="$root/build/fuzz"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
found=0
summary=()
for h in "${harnesses[@]}"; do
  work="$out/corpus/$h"
  findings="$out/findings/$h"
  log="$out/logs/$h.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  dict=()
  [ -f "fuzz/dict/$h.dict" ] && dict=(-dict="fuzz/dict/$h.dict")
  echo "fuzz: $h for ${seconds}s"
  # Fork mode with crashes ignored keeps fuzzing after a finding, so that one fault does not hide the
  # next; each finding is written to $findings.
  "$out/fuzz/fuzz_$h" -max_total_time="$seconds" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -timeout=10 -rss_limit_mb=2048 -print_funcs=0 -artifact_prefix="$findings/" "${dict[@]}" "$work" "fuzz/corpus/$h" \
    >"$log" 2>&1
  rc=$?
  # The last status line: "#<executions>: cov: ... crash: ..."
  execs="$(grep -aoE '#[0-9]+: cov:' "$log" | tail -1 | grep -oE '[0-9]+')"
  crashes="$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
  line="$h: ${execs:-0} executions in ${seconds}s, $crashes finding(s)"
  if [ "$crashes" -gt 0 ] || { [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ] && ! grep -q "INFO: fuzzed for" "$log"; }; then
    found=1
    if [ "$crashes" -eq 0 ]; then line="$line; the run failed (exit $rc), see $log"; fi
    summary+=("$line")
    while IFS= read -r f; do summary+=("  $f"); done < <(find "$findings" -type f -name '*-*' | sort | head -5)
    # What was found: each finding (the first 20) is run once more and its cause counted by kind.
    while IFS= read -r l; do summary+=("  $l"); done < <(
      find "$findings" -type f -name '*-*' | sort | head -20 | while IFS= read -r f; do
        ASAN_OPTIONS=detect_leaks=1 "$out/fuzz/fuzz_$h" "$f" 2>&1 |
          grep -aE "what\(\): |SUMMARY: [A-Za-z]+Sanitizer|^FUZZ: |ERROR: libFuzzer" | grep -v "deadly signal" | head -1
      done | sed -E "s/'[^']*'/'...'/g" | sort | uniq -c | sort -rn)
  else
    summary+=("$line")
  fi
done

echo
echo "fuzz: results (logs in $out/logs)"
for l in "${summary[@]}"; do echo "  $l"; done
exit "$found"
