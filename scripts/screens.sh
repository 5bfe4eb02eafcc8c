#!/usr/bin/env bash
# Renders the game's screens into docs/screens/ (or the folder given) under a virtual X server, the
# same frame for frame on every run: a fixed game step, one seed, adverts that never fill, and
# scripted touches or the autoplay bot at the controls.
#
#   ./scripts/screens.sh [OUT]
#
# TRIMLINE_EXE picks the program (default build/release/app/trimline, built when missing);
# SCREENS_SIZE the window (default 540x960).
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-docs/screens}
exe=${TRIMLINE_EXE:-build/release/app/trimline}
size=${SCREENS_SIZE:-540x960}
width=${size%x*}
height=${size#*x}
if [ ! -x "$exe" ]; then
  ./scripts/install-deps.sh
  cmake --preset release
  cmake --build --preset release --target trimline -j "$(nproc)"
fi
command -v xvfb-run >/dev/null || { echo "screens: xvfb-run is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
log="$work/log.txt"

# A private folder past the privacy gate; with a level, one where the bot has already won the levels
# before it (headless, so the window run starts at that level's start window).
folder() {
  local dir="$work/$1" levels=${2:-0}
  rm -rf "$dir"
  mkdir -p "$dir"
  echo '{"PrivacyPolicyAccepted": 1}' >"$dir/preferences.json"
  if [ "$levels" -gt 0 ]; then
    "$exe" --autoplay --levels "$levels" --skill 1 --seed 1 --ads fill=0 --data-dir "$dir" >>"$log" 2>&1
  fi
  echo "$dir"
}

# window FOLDER SECONDS [OPTION...]: runs the game in a window for SECONDS of game time. The window is
# $w x $h (the size asked for, or its landscape form) and the adverts are as $ads says.
w=$width
h=$height
ads=fill=0
lang=EN
window() {
  local dir=$1 seconds=$2
  shift 2
  if ! xvfb-run -a -s "-screen 0 $((w * 2))x$((h * 2))x24" \
    "$exe" --width "$w" --height "$h" --fixed-step 0.0166666667 --seed 1 --ads "$ads" \
    --language "$lang" --data-dir "$dir" --quit-after "$seconds" "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "screens: the game failed; its output is above" >&2
    exit 1
  fi
}

# save DIR LEVEL COINS OWNED: a save past the tutorial at LEVEL with COINS and the skins OWNED (their
# numbers, comma-separated), wearing the blue razor.
save() {
  cat >"$1/SavesJson.json" <<EOF
{"States": {"LevelManager": {"\$type": "LevelState, Trimline", "CurrentLevel": $2},
 "TutorialManager": {"\$type": "TutorialState, Trimline", "IsPassed": true},
 "Ostrel.Managers.ShopSystem.ShopManager": {"\$type": "Ostrel.Managers.ShopSystem.ShopState, Trimline", "PurchasedSkins": [$4], "LastEquippedSkin": 4},
 "Ostrel.Managers.CurrencySystem.CurrencyManager": {"\$type": "Ostrel.Managers.CurrencySystem.CurrencyManagerState, Trimline", "CurrencyCount": $3}}}
EOF
}

script() {
  local file="$work/$1.txt"
  shift
  printf '%s\n' "$@" >"$file"
  echo "$file"
}

# The first level with its tutorial, the bot at the controls: loading, shaving, a jump, the race, the
# gates and the victory with its roulette.
window "$(folder bot)" 22 --bot --skill 1 --levels 1 \
  --screenshot-at "0.5=$out/loading.png" \
  --screenshot-at "6.0=$out/play.png" \
  --screenshot-at "5.25=$out/jump.png" \
  --screenshot-at "11.5=$out/race.png" \
  --screenshot-at "16.0=$out/gates.png" \
  --screenshot-at "21.5=$out/victory.png"

# The tutorial's hints: one before the first touch, one as the first obstacle comes.
window "$(folder tutorial)" 6 --script "$(script hold '4.5 down 0.5 0.4' '30 up 0.5 0.4')" \
  --screenshot-at "4.4=$out/tutorial-hold.png" \
  --screenshot-at "5.5=$out/tutorial-release.png"

# A later level: its start window, the shop from it, and a defeat from holding through an obstacle.
later=$(folder later 3)
cp -r "$later" "$work/shop"
cp -r "$later" "$work/defeat"
window "$later" 4.4 --screenshot-at "4.4=$out/start.png"
window "$work/shop" 6 --script "$(script shop '4.5 tap 0.18 0.23')" --screenshot-at "6=$out/shop.png"
window "$work/defeat" 14 --script "$(script defeat '4.5 down 0.5 0.4' '60 up 0.5 0.4')" \
  --screenshot-at "6.2=$out/hit-lives.png" \
  --screenshot-at "14=$out/defeat.png"

# The back key in play pauses it; the start window's gear opens the settings, and the back key there
# asks whether to quit.
cp -r "$later" "$work/pause"
cp -r "$later" "$work/settings"
cp -r "$later" "$work/quit"
window "$work/pause" 6 --script "$(script pause '4.5 down 0.5 0.4' '5.0 up 0.5 0.4' '5.5 back')" \
  --screenshot-at "6=$out/pause.png"
window "$work/settings" 5 --script "$(script settings '4.5 tap 0.07 0.95')" --screenshot-at "5=$out/settings.png"
window "$work/quit" 5 --script "$(script quit '4.5 back')" --screenshot-at "5=$out/quit.png"

# Released too early: the tool coasts to a stop and the hint says how to go on.
dir=$(folder stop)
save "$dir" 7 100 4
window "$dir" 15 --script "$(script stop '4.5 down 0.5 0.4' '4.6 up 0.5 0.4')" \
  --screenshot-at "15=$out/stop-hint.png"

# The themes of later levels, the bot at the controls.
for themed in 4:beach 10:night 13:snow; do
  level=${themed%%:*}
  dir=$(folder "theme-$level")
  save "$dir" "$level" 100 4
  window "$dir" 7 --bot --skill 1 --levels 1 --screenshot-at "6.5=$out/theme-${themed#*:}.png"
done

# The shop short of coins for RANDOM, and with every skin owned.
dir=$(folder shop-short)
save "$dir" 4 380 4
window "$dir" 6 --script "$(script shop-short '4.5 tap 0.18 0.23')" --screenshot-at "6=$out/shop-short.png"
dir=$(folder shop-owned)
save "$dir" 4 380 "0, 1, 2, 3, 4, 5, 6, 7, 8"
window "$dir" 6 --script "$(script shop-owned '4.5 tap 0.18 0.23')" --screenshot-at "6=$out/shop-owned.png"

# The adverts of a network that always fills: the banner strip under the first start window, and at
# a later level's start the interstitial counting down and then with its close button.
ads="fill=1,load-fail=0,latency=0.3,countdown=5,seed=1"
window "$(folder banner)" 4.4 --screenshot-at "4.4=$out/banner.png"
window "$(folder adverts 3)" 8 --screenshot-at "4=$out/advert.png" --screenshot-at "8=$out/advert-close.png"

# Headings in Russian and Japanese, each drawn whole in one face (Cherry Bomb where it has every
# character, else a heavy Noto face): the first level's victory in Russian, the defeat in Japanese
# (kana and kanji in one heading). Adverts never fill here, as in the first pictures.
ads=fill=0
lang=RU
window "$(folder heading-ru)" 22 --bot --skill 1 --levels 1 --screenshot-at "21.5=$out/victory-ru.png"
lang=JP
window "$(folder heading-jp 3)" 14 --script "$(script defeat-jp '4.5 down 0.5 0.4' '60 up 0.5 0.4')" \
  --screenshot-at "14=$out/defeat-jp.png"
lang=EN

# Landscape windows: the interstitial, and the first level played by the bot with its victory.
w=$height
h=$width
ads="fill=1,load-fail=0,latency=0.3,countdown=5,seed=1"
window "$(folder landscape-adverts 3)" 4 --screenshot-at "4=$out/landscape-advert.png"
ads=fill=0
window "$(folder landscape-pause 3)" 6 --script "$(script landscape-pause '4.5 down 0.5 0.4' '5.0 up 0.5 0.4' '5.5 back')" \
  --screenshot-at "6=$out/landscape-pause.png"
window "$(folder landscape)" 22 --bot --skill 1 --levels 1 \
  --screenshot-at "6.0=$out/landscape-play.png" \
  --screenshot-at "21.5=$out/landscape-victory.png"

ls "$out"/*.png
