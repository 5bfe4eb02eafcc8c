#!/usr/bin/env bash
# Win rate of the autoplay bot per level and skill:
#   ./scripts/bot-winrates.sh [attempts] [skills] [program]
#   (default: 40 attempts per level and skill, skills "1 0.9 0.7", the release build)
# Every level is measured on its own: a bot of skill 1 first plays a career up to that level (seed 1),
# and each attempt then starts from a copy of that save with its own seed (1, 2, ...), so each
# attempt gets its own road and its own mistakes. One line per level: the level, then the share of
# attempts won at each skill. JOBS sets how many games run at once (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
attempts=${1:-40}
skills=${2:-"1 0.9 0.7"}
app=${3:-}
jobs=${JOBS:-4}
levels=24

if [ -z "$app" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target trimline >/dev/null
  app=./build/release/app/trimline
fi
app=$(realpath "$app")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A save standing at each level: level 1 is a new player's (the tutorial), level n one career later.
mkdir -p "$work/at/1"
for n in $(seq 2 "$levels"); do
  cp -r "$work/at/$((n - 1))" "$work/at/$n"
  out=$("$app" --headless --autoplay --levels 1 --seed 1 --skill 1 --data-dir "$work/at/$n" 2>/dev/null)
  if ! grep -q "next level $n\$" <<<"$out"; then
    echo "bot-winrates: the skill 1 career did not reach level $n:" >&2
    echo "$out" >&2
    exit 1
  fi
done

# One attempt: prints "<skill> <level> <1 if won, else 0>".
attempt() {
  local app=$1 work=$2 skill=$3 level=$4 seed=$5
  local dir
  dir=$(mktemp -d -p "$work")
  cp -r "$work/at/$level/." "$dir"
  local line
  line=$("$app" --headless --autoplay --levels 1 --seed "$seed" --skill "$skill" --data-dir "$dir" 2>/dev/null | grep -m1 '^level' || true)
  rm -rf "$dir"
  case "$line" in
    *victory*) echo "$skill $level 1" ;;
    *) echo "$skill $level 0" ;;
  esac
}
export -f attempt

for skill in $skills; do
  for level in $(seq 1 "$levels"); do
    for seed in $(seq 1 "$attempts"); do echo "$skill $level $seed"; done
  done
done | xargs -P "$jobs" -n 3 bash -c 'attempt "$0" "$1" "$2" "$3" "$4"' "$app" "$work" >"$work/results"

echo "win rate per level over $attempts attempts ($app)"
awk -v skills="$skills" -v levels="$levels" '
  { won[$1 " " $2] += $3; tried[$1 " " $2]++ }
  END {
    n = split(skills, s, " ")
    printf "level"; for (i = 1; i <= n; i++) printf "  skill %-4s", s[i]; printf "\n"
    for (l = 1; l <= levels; l++) {
      printf "%5d", l
      for (i = 1; i <= n; i++) { k = s[i] " " l; printf "  %10.2f", tried[k] ? won[k] / tried[k] : 0 }
      printf "\n"
    }
  }' "$work/results"
