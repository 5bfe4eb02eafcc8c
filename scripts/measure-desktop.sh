#!/usr/bin/env bash
# Start-up and frame times of the game in its window, on a virtual X server with software OpenGL
# (Mesa's llvmpipe), at 540 x 960:
#   ./scripts/measure-desktop.sh [runs] [program] [empty window program]
#                                                    (default: 10 runs of the release build)
# Each run starts the release build, which prints how long it took from main() to the first frame on
# the screen, the steps of that start, and its frame times over 720 frames on a fixed step (the loading
# screen, then, with no advert to show, the start window over the world from about frame 200); this
# prints the median of the runs, each step's median, and the median wall time and peak resident memory
# of a whole process that draws one frame and exits. The empty window (bench/empty_window: SDL2 and an
# OpenGL 3.3 core context, cleared and shown once) runs in turn with the game, so that both see the
# same machine, and the ratios of the medians close it. A further run per round plays: it holds the
# touch from 5 s of a fixed-step run and times the frames of play from 6 s to 9 s.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
app=${2:-}
empty=${3:-}

if [ -z "$app" ] || [ -z "$empty" ]; then
  ./scripts/install-deps.sh >/dev/null
  cmake --preset release >/dev/null
  cmake --build --preset release --target trimline bench_empty_window >/dev/null
  app=${app:-./build/release/app/trimline}
  empty=${empty:-./build/release/bench/bench_empty_window}
fi

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "measure-desktop: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}'; }
# One whole process for one frame: appends its wall time in ms to $2 and its peak resident memory in
# MiB to $3.
whole() {
  local out=$1 wall=$2 rss=$3; shift 3
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >"$out" 2>/dev/null || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 )) | awk '{print $1 / 1000}' >>"$wall"
  awk '{print $1 / 1024}' "$work/rss" >>"$rss"
}

# One run first, so that the save file exists and Mesa's shader cache is warm, as for a returning player
# (who accepted the privacy policy before: the game scene starts at once).
mkdir -p "$work/saves" && echo '{"PrivacyPolicyAccepted": 1}' >"$work/saves/preferences.json"
renderer=$("$app" --frames 1 --data-dir "$work/saves" 2>&1 | sed -n 's/.*WINDOW: OpenGL \(.*\)$/\1/p')
: >"$work/first"; : >"$work/frame"; : >"$work/wall"; : >"$work/rss-game"
: >"$work/efirst"; : >"$work/ewall"; : >"$work/rss-empty"; : >"$work/steps"; : >"$work/play-frame"
printf '5.0 down 0.5 0.4\n9.0 up 0.5 0.4\n' >"$work/hold.txt"
playable=0
"$app" --help 2>/dev/null | grep -q -- '--timing-from' && playable=1
"$empty" >/dev/null 2>&1 || { echo "measure-desktop: the empty window did not run" >&2; exit 1; }
for _ in $(seq "$runs"); do
  out=$("$app" --frames 720 --fixed-step 0.0166667 --no-vsync --ads fill=0 --timing --data-dir "$work/saves" 2>/dev/null || true)
  sed -n 's/.* median \([0-9.]*\) ms.*/\1/p' <<<"$out" >>"$work/frame"
  whole "$work/out" "$work/ewall" "$work/rss-empty" "$empty"
  sed -n 's/^first frame after \([0-9.]*\) ms$/\1/p' "$work/out" >>"$work/efirst"
  whole "$work/out" "$work/wall" "$work/rss-game" "$app" --frames 1 --timing --data-dir "$work/saves"
  sed -n 's/^first frame after \([0-9.]*\) ms$/\1/p' "$work/out" >>"$work/first"
  sed -n 's/^start-up steps (ms): //p' "$work/out" >>"$work/steps"
  if [ "$playable" = 1 ]; then
    rm -rf "$work/play" && mkdir -p "$work/play" && cp "$work/saves/preferences.json" "$work/play/"
    out=$("$app" --fixed-step 0.0166667 --no-vsync --ads fill=0 --timing --timing-from 6 --quit-after 9 \
      --script "$work/hold.txt" --data-dir "$work/play" 2>/dev/null || true)
    sed -n 's/.* median \([0-9.]*\) ms.*/\1/p' <<<"$out" >>"$work/play-frame"
  fi
done
first=$(median <"$work/first"); efirst=$(median <"$work/efirst")
wall=$(median <"$work/wall"); ewall=$(median <"$work/ewall")
rss=$(median <"$work/rss-game"); erss=$(median <"$work/rss-empty")
echo "runs: $runs at 540x960, OpenGL $renderer (medians; game, empty window, ratio)"
echo "first frame after (from main):        $first ms   $efirst ms   $(ratio "$first" "$efirst") x"
echo "whole process, one frame, exit:       $wall ms   $ewall ms   $(ratio "$wall" "$ewall") x"
echo "peak resident memory, one frame:      $rss MiB   $erss MiB   $(ratio "$rss" "$erss") x"
echo "frame time (no vsync, fixed step):     $(median <"$work/frame") ms (median of the runs' medians)"
if [ -s "$work/play-frame" ]; then
  echo "frame time of play (from 6 s to 9 s):  $(median <"$work/play-frame") ms (median of the runs' medians)"
fi
# The game's start, step by step: "name ms, name ms, ..." on each run's line, the median of each.
if [ -s "$work/steps" ]; then
  awk -F', ' '{for (i = 1; i <= NF; ++i) {name = $i; sub(/ [^ ]*$/, "", name); n = split($i, w, " "); print i "\t" name "\t" w[n]}}' \
    "$work/steps" >"$work/step-rows"
  line=""
  for i in $(cut -f1 "$work/step-rows" | sort -nu); do
    name=$(awk -F'\t' -v i="$i" '$1 == i {print $2; exit}' "$work/step-rows")
    line="$line${line:+, }$name $(awk -F'\t' -v i="$i" '$1 == i {print $3}' "$work/step-rows" | median)"
  done
  echo "start-up steps of the game (ms, medians): $line"
fi
