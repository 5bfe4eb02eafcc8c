#!/usr/bin/env bash
# Start-up and frame time of the game in the browser beside the floor, and its frame of play beside
# the desktop's, in one run:
#   ./scripts/measure-web.sh [runs]          (default 7; builds build/web first)
# In one headless chromium with the same flags (SwiftShader's WebGL 2) it times navigation to the
# first frame of bench/web_empty (a page that clears and draws one triangle: the floor) and of the
# game, on first and return visits, each ratio to the floor (the target is 1.5 x at most); then the
# frame of play at 540 x 960 with the frame rate uncapped, beside the desktop's frame of play under
# llvmpipe from scripts/measure-desktop.sh (the target is 2 x at most). TRIMLINE_WEB_SKIP_BUILD=1
# measures build/web as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}

if [ "${TRIMLINE_WEB_SKIP_BUILD:-0}" != 1 ]; then
  ./scripts/web.sh >/dev/null
fi
[ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund >/dev/null)

TRIMLINE_PYTHON=${TRIMLINE_PYTHON:-/usr/bin/python3} node bench/web_empty/measure.mjs "$runs" build/web | tee /tmp/trimline-measure-web.$$
web=$(sed -n 's/^web frame of play.*: \([0-9.]*\) ms.*/\1/p' /tmp/trimline-measure-web.$$)
rm -f /tmp/trimline-measure-web.$$

desktop=$(./scripts/measure-desktop.sh 3 | sed -n 's/^frame time of play.*: *\([0-9.]*\) ms.*/\1/p')
if [ -n "$web" ] && [ -n "$desktop" ]; then
  echo "frame of play, 540x960: web (SwiftShader) $web ms, desktop (llvmpipe) $desktop ms: $(awk -v a="$web" -v b="$desktop" 'BEGIN {printf "%.2f", a / b}') x"
else
  echo "measure-web: no frame of play to compare (web: ${web:-none}, desktop: ${desktop:-none})" >&2
fi
