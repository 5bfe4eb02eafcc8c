#!/usr/bin/env bash
# Installs everything Trimline needs to build, test and run on Debian 12.
# Runs apt-get as root, or through sudo otherwise. Skips the install when every package is present.
# With --fuzz it installs only what scripts/fuzz.sh needs (clang 14 and its runtimes) instead.
# The web build (Emscripten) compiles pugixml from Debian's source package, which Debian ships no binary
# package of; it is unpacked into build/deps/ (once, with apt's own client and a private source list,
# the machine's apt setup left as it is).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libstb-dev zlib1g-dev glslang-tools
  libglm-dev nlohmann-json3-dev libpugixml-dev libspdlog-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils libgl1-mesa-dri fonts-dejavu-core fonts-droid-fallback
  chromium fonts-cherrybomb
  # Heavy faces of headings in Russian, Chinese and Japanese (Noto Sans Black, Noto Sans CJK Black; OFL)
  fonts-noto-extra fonts-noto-cjk-extra
  emscripten nodejs
  # The web page: fonts cut to the texts, compressed sizes; npm for the browser tests' driver
  python3-fonttools brotli
  # tests/slurm: a one-node Slurm for the balancing tool's shards
  slurm-wlm munge
)
# npm comes with Debian's package or inside another nodejs (NodeSource's brings its own).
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

# pugixml's sources for the web build, of the version of the host's headers.
fetch_pugixml_source() {
  local version dir tmp
  version=$(dpkg-query -W -f='${Version}' libpugixml-dev 2>/dev/null || true)
  version=${version%%-*}
  if [ -z "${version}" ]; then
    echo "install-deps: libpugixml-dev is not installed; cannot fetch pugixml's source" >&2
    return 1
  fi
  dir="build/deps/pugixml-${version}"
  [ -f "${dir}/src/pugixml.cpp" ] && return 0
  echo "install-deps: fetching pugixml ${version}'s source package for the web build"
  tmp=$(mktemp -d)
  mkdir -p "${tmp}/lists/partial" build/deps
  # bookworm, as the rest of the machine; a version the archive no longer has falls back to the newest.
  printf 'deb-src http://deb.debian.org/debian bookworm main\n' >"${tmp}/sources.list"
  local apt_opts=(-o "Dir::Etc::SourceList=${tmp}/sources.list" -o "Dir::Etc::SourceParts=${tmp}/none"
                  -o "Dir::State::Lists=${tmp}/lists" -o "APT::Sandbox::User=$(id -un)")
  apt-get "${apt_opts[@]}" update >/dev/null
  (cd "${tmp}" && apt-get "${apt_opts[@]}" source --download-only "pugixml=$(dpkg-query -W -f='${Version}' libpugixml-dev)" \
      >/dev/null 2>&1 || apt-get "${apt_opts[@]}" source --download-only pugixml >/dev/null)
  rm -rf "${dir}.part" && mkdir -p "${dir}.part"
  tar -xzf "${tmp}"/pugixml_*.orig.tar.gz -C "${dir}.part" --strip-components=1
  mv "${dir}.part" "${dir}"
  rm -rf "${tmp}"
  [ -f "${dir}/src/pugixml.cpp" ]
}

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
else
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
fi

if [ "${1:-}" != "--fuzz" ]; then
  fetch_pugixml_source
fi
