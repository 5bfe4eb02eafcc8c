#!/usr/bin/env bash
# Installs everything Trimline needs to build, test and run on Debian 12.
# Runs apt-get as root, or through sudo otherwise. Skips the install when every package is present.
# With --fuzz it installs only what scripts/fuzz.sh needs (clang 14 and its runtimes) instead.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev zlib1g-dev
  libglm-dev nlohmann-json3-dev libpugixml-dev libspdlog-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils libgl1-mesa-dri fonts-dejavu-core fonts-droid-fallback
  chromium fonts-cherrybomb
  # The web page: fonts cut to the texts, compressed sizes, the browser tests' driver
  python3-fonttools brotli
)
# Node and npm may come from Debian or from elsewhere (NodeSource's nodejs brings its own npm).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
# Only for scripts/fuzz.sh (install-deps.sh --fuzz): clang and its fuzzer and sanitizer runtimes.
fuzz_packages=(clang-14 libclang-rt-14-dev)
if [ "${1:-}" = "--fuzz" ]; then
  packages=("${fuzz_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
