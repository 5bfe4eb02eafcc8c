#!/usr/bin/env bash
# The web build's headless game, run under node, plays the same levels as the native build:
# the same level lines, the same summary and the same log for the same seeds, and a second run goes
# on from the save the first one left, on both builds alike.
#   scripts/compare-autoplay.sh NATIVE_TRIMLINE WEB_TRIMLINE_JS [DESIGNER_DATA_DIR]
# Exits 77 (skipped) when the native program has not been built.
set -euo pipefail

native=$1
web=$2
data=${3:-"$(dirname "$0")/../data"}
node=(node --no-experimental-fetch)

if [ ! -x "${native}" ]; then
  echo "compare-autoplay: no native program at ${native} (build the ci-debug preset first); skipped"
  exit 77
fi
if [ ! -f "${web}" ]; then
  echo "compare-autoplay: no web program at ${web}" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT

# Each case: a name and the autoplay options; a case named "+..." goes on in the previous folder.
cases=(
  "seed5|--levels 3 --seed 5"
  "+again|--levels 2 --seed 5"
  "skill|--levels 4 --seed 11 --skill 0.6 --tap-rate 6"
  "ads|--levels 3 --seed 3 --ads fill=0.5,load-fail=0.1,show-fail=0.2,skip=0.2"
)

failed=0
folder=""
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  read -r -a options <<<"${entry#*|}"
  if [ "${name:0:1}" != "+" ]; then
    folder=${name}
  fi
  for build in native web; do
    mkdir -p "${work}/${build}/${folder}"
    set +e
    if [ "${build}" = native ]; then
      "${native}" --headless --autoplay "${options[@]}" --data "${data}" --data-dir "${work}/${build}/${folder}" \
        >"${work}/${build}.${name}.out" 2>"${work}/${build}.${name}.err"
    else
      "${node[@]}" "${web}" --headless --autoplay "${options[@]}" --data "${data}" --data-dir "${work}/${build}/${folder}" \
        >"${work}/${build}.${name}.out" 2>"${work}/${build}.${name}.err"
    fi
    echo $? >"${work}/${build}.${name}.status"
    set -e
  done
  for part in status out err; do
    if ! diff -u "${work}/native.${name}.${part}" "${work}/web.${name}.${part}" >"${work}/diff"; then
      echo "compare-autoplay: ${name} (${options[*]}): the web build's ${part} differs from the native one:"
      cat "${work}/diff"
      failed=1
    fi
  done
  if [ "$(cat "${work}/native.${name}.status")" != 0 ] || ! grep -q '^level ' "${work}/native.${name}.out"; then
    echo "compare-autoplay: ${name}: the native run played no level (status $(cat "${work}/native.${name}.status"))"
    cat "${work}/native.${name}.err"
    failed=1
  fi
  if [ "${failed}" = 0 ]; then
    echo "compare-autoplay: ${name} (${options[*]}): $(grep -c '^level ' "${work}/web.${name}.out") level lines alike"
  fi
done
exit "${failed}"
