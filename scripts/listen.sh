#!/usr/bin/env bash
# Listens to the game: the bot plays in a window under a virtual X server while SDL's disk audio driver
# writes what the game sends to the speakers into a file, then says what was heard: the peak, the
# samples at full scale (clipped), and the loudness of the quiet moments (the music alone) and of the
# busy ones (effects over the music).
#
#   scripts/listen.sh [APP] [SECONDS] [LEVELS]     (default: build/debug/app/trimline, 45 s, 2 levels)
#
# The capture is the desktop's mix: 32-bit float, stereo, 44100 Hz (it is kept as $TRIMLINE_LISTEN_RAW
# when that is set). A fresh private folder with the privacy policy accepted is used, so the run goes
# straight to the game.
set -euo pipefail
app=${1:-./build/debug/app/trimline}
seconds=${2:-45}
levels=${3:-2}
[ -x "$app" ] || { echo "listen: no program at $app (build it first)" >&2; exit 1; }

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "listen: Xvfb did not start" >&2; exit 1; }

mkdir -m 0700 "$work/saves"
echo '{"PrivacyPolicyAccepted": 1}' >"$work/saves/preferences.json"
raw=${TRIMLINE_LISTEN_RAW:-$work/sound.raw}
DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" \
  "$app" --bot --levels "$levels" --data-dir "$work/saves" --quit-after "$seconds" >"$work/log" 2>&1 || {
  echo "listen: the game failed; its log:" >&2
  cat "$work/log" >&2
  exit 1
}

python3 - "$raw" <<'PY'
import array, math, sys
a = array.array('f')
with open(sys.argv[1], 'rb') as f:
    a.frombytes(f.read())
n = len(a)
if n == 0:
    sys.exit("listen: nothing was captured")
db = lambda p: 10 * math.log10(max(p, 1e-12))
peak = max(abs(x) for x in a)
clipped = sum(1 for x in a if abs(x) >= 32767 / 32768)
window = 44100 * 2 // 4  # a quarter of a second
levels = []
for i in range(0, n - window + 1, window):
    power = sum(x * x for x in a[i:i + window]) / window
    if power > 1e-7:  # silence (under an advert, before the device opened) says nothing of the mix
        levels.append(db(power))
levels.sort()
pick = lambda q: levels[min(len(levels) - 1, int(q * len(levels)))] if levels else float('-inf')
print(f"listen: {n / 2 / 44100:.1f} s captured, {len(levels) / 4:.1f} s of it with sound")
print(f"listen: peak {peak:.3f} ({20 * math.log10(max(peak, 1e-9)):.1f} dBFS), {clipped} samples at full scale")
print(f"listen: loudness of a quarter second: quietest tenth {pick(0.1):.1f} dBFS (music alone), "
      f"median {pick(0.5):.1f}, loudest tenth {pick(0.9):.1f} dBFS (effects over the music)")
PY
