#!/usr/bin/env bash
# Builds the game for the browser into build/web/, and serves it:
#   ./scripts/web.sh                  build (the wasm preset's trimline-web, the page, the fonts)
#   ./scripts/web.sh --serve [PORT]   build, then serve build/web on http://127.0.0.1:PORT/ (8080)
# The build cuts the fonts to the characters of the game's texts and fails when a language's texts
# use one they lack, writes the page with its web app manifest, icons and service worker (its cache
# named after a hash of the built files), prints each file's raw, gzip and brotli size, and fails when
# the first download of an English player is over 2 MiB compressed. TRIMLINE_WEB_SKIP_BUILD=1 stages
# what build/wasm holds without building it.
set -euo pipefail
cd "$(dirname "$0")/.."

serve=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --serve)
      serve=1
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port=$2; shift; fi
      ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

./scripts/install-deps.sh >/dev/null
# Debian's fontTools is installed for Debian's own python.
python=${TRIMLINE_PYTHON:-/usr/bin/python3}
[ -x "$python" ] || python=python3
export NODE_PATH=/usr/share/nodejs

# Where the web platform's CMakeLists puts its program.
game=build/wasm/backends/web
if [ "${TRIMLINE_WEB_SKIP_BUILD:-0}" != 1 ]; then
  cmake --preset wasm >/dev/null
  cmake --build --preset wasm -j "$(nproc)" --target trimline-web
fi

"$python" tools/web/stage.py --game "$game" --data data --shell backends/web/shell --out build/web

if [ "$serve" = 1 ]; then
  exec "$python" tools/web/serve.py build/web --port "$port"
fi
