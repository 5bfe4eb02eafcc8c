#!/usr/bin/env bash
# Start-up and frame times of the game in its window, on a virtual X server with software OpenGL
# (Mesa's llvmpipe), at 540 x 960:
#   ./scripts/measure-desktop.sh [runs] [program]    (default: 10 runs of the release build)
# Each run starts the release build, which prints how long it took from main() to the first frame on
# the screen and its steady frame times over 300 frames; this prints the median of the runs, and the
# median wall time of a whole process that draws one frame and exits.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
app=${2:-}

if [ -z "$app" ]; then
  ./scripts/install-deps.sh >/dev/null
  cmake --preset release >/dev/null
  cmake --build --preset release --target trimline >/dev/null
  app=./build/release/app/trimline
fi

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "measure-desktop: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One run first, so that the save file exists and Mesa's shader cache is warm, as for a returning player
# (who accepted the privacy policy before: the game scene starts at once).
mkdir -p "$work/saves" && echo '{"PrivacyPolicyAccepted": 1}' >"$work/saves/preferences.json"
renderer=$("$app" --frames 1 --data-dir "$work/saves" 2>&1 | sed -n 's/.*WINDOW: OpenGL \(.*\)$/\1/p')
: >"$work/first"; : >"$work/frame"; : >"$work/wall"
for _ in $(seq "$runs"); do
  out=$("$app" --frames 300 --no-vsync --timing --data-dir "$work/saves" 2>/dev/null)
  sed -n 's/^first frame after \([0-9.]*\) ms$/\1/p' <<<"$out" >>"$work/first"
  sed -n 's/.* median \([0-9.]*\) ms.*/\1/p' <<<"$out" >>"$work/frame"
  start=$(date +%s%N)
  "$app" --frames 1 --data-dir "$work/saves" >/dev/null 2>&1
  echo $(( ($(date +%s%N) - start) / 1000 )) | awk '{print $1 / 1000}' >>"$work/wall"
done
echo "runs: $runs at 540x960, OpenGL $renderer"
echo "first frame after (from main):        $(median <"$work/first") ms (median)"
echo "whole process, one frame, exit:       $(median <"$work/wall") ms (median)"
echo "frame time (steady, no vsync):        $(median <"$work/frame") ms (median of the runs' medians)"
