#!/usr/bin/env bash
# Start-up of the game in the browser beside the floor, and its frame of play beside the desktop's,
# in one run:
#   ./scripts/measure-web.sh [runs]          (default 7; builds build/web and the release program)
# In one headless chromium with the same flags (SwiftShader's WebGL 2) it times navigation to the
# first frame of bench/web_empty (a page that clears and draws one triangle: the floor) and of the
# game, on first and return visits and in a browser just started, each with its ratio to the floor
# (the target is 1.5 x at most). Then, in turn round by round, the frame of play at 540 x 960 in
# chromium (frame rate uncapped) and on the desktop (the release program in its window on Xvfb, Mesa's
# llvmpipe, no vsync): the autoplay bot plays the first level with no adverts, one fixed step of
# 1/60 s a frame, and the frames of game seconds 6 to 9 are timed; the medians and their ratio close
# it (the target is 2 x at most). TRIMLINE_WEB_SKIP_BUILD=1 measures build/web and
# build/release as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
python=${TRIMLINE_PYTHON:-/usr/bin/python3}
[ -x "$python" ] || python=python3
export TRIMLINE_PYTHON=$python

app=./build/release/app/trimline
if [ "${TRIMLINE_WEB_SKIP_BUILD:-0}" != 1 ]; then
  ./scripts/web.sh >/dev/null
  cmake --preset release >/dev/null
  cmake --build --preset release --target trimline >/dev/null
fi
[ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund >/dev/null)

node bench/web_empty/measure.mjs "$runs" build/web

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "measure-web: Xvfb did not start" >&2; exit 1; }

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
rounds=$(( (runs + 1) / 2 ))
: >"$work/web"; : >"$work/busy"; : >"$work/desktop"
for _ in $(seq "$rounds"); do
  line=$(node bench/web_empty/measure.mjs --play build/web)
  sed -n 's/^web frame of play: \([0-9.]*\) ms.*/\1/p' <<<"$line" >>"$work/web"
  sed -n 's/.*main thread \([0-9.]*\) ms.*/\1/p' <<<"$line" >>"$work/busy"
  # The desktop's bot starts at the privacy gate unless the policy was accepted; the page's starts past it.
  rm -rf "$work/saves" && mkdir -p "$work/saves" && echo '{"PrivacyPolicyAccepted": 1}' >"$work/saves/preferences.json"
  out=$(DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$app" --bot --levels 1 \
    --seed 5 --ads fill=0 --fixed-step 0.0166667 --no-vsync --timing --timing-from 6 --quit-after 9 \
    --data-dir "$work/saves" 2>/dev/null || true)
  sed -n 's/.* median \([0-9.]*\) ms.*/\1/p' <<<"$out" >>"$work/desktop"
done
web=$(median <"$work/web"); busy=$(median <"$work/busy"); desktop=$(median <"$work/desktop")
echo "frame of play at 540x960, game seconds 6 to 9 (medians of $rounds rounds, in turn):"
echo "  web, chromium on SwiftShader:  $web ms ($(paste -sd' ' "$work/web")); the page's main thread $busy ms of it"
echo "  desktop, window on llvmpipe:   $desktop ms ($(paste -sd' ' "$work/desktop"))"
echo "  ratio:                         $(awk -v a="$web" -v b="$desktop" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}') x"
