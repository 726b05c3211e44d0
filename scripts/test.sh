#!/usr/bin/env bash
# Builds everything and runs every test: the plain build (with the Windows
# program cross-built inside it), the sanitizer build (with a short fuzz run),
# the desktop program under Xvfb, the Windows program under Wine, the
# README's own commands (run, install, package, Windows build), piuparts
# on the Debian packages these made, and a second build of the release
# artifacts compared byte for byte with the first.
# `scripts/test.sh quick` is the developer's loop instead: see quick.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[[ ${1:-} == quick ]] && exec bash scripts/quick.sh

scripts/deps.sh build run package test web windows release piuparts

# --- Debian 13 lane (scripts/lane.sh): the same sources built and tested in a
# clean trixie chroot, side by side with this machine's own parts below;
# waited for at the end. QUILLORA_LANES= (empty) leaves it out.
lane_pids=()
for lane in ${QUILLORA_LANES-trixie}; do
  [[ $(. /etc/os-release && echo "${VERSION_CODENAME:-}") == "$lane" ]] && continue  # this machine's own
  mkdir -p build && bash scripts/lane.sh "$lane" >"build/lane-$lane.txt" 2>&1 &
  lane_pids+=("$!:$lane")
done
# --- end of the Debian 13 lane's start
bash tests/browser/install.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORA_WINDOWS=ON >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLORA_SANITIZE=ON -DQUILLORA_BENCH=OFF -DQUILLORA_WINDOWS=OFF >/dev/null
cmake --build build-asan -j"$jobs"

status=0
# A test that fails once on a machine other jobs load is run once more; a
# fault fails both times, and the first failure's output stays in the log.
retry="--repeat until-pass:2"
(cd build && ctest --output-on-failure -j"$jobs" $retry) || status=1
(cd build-asan && ctest --output-on-failure -j"$jobs" -LE gui $retry) || status=1
bash tests/readme/readme_test.sh || status=1
bash scripts/piuparts.sh || status=1
bash scripts/check-reproducible.sh build/reproducible || status=1
# --- Debian 13 lane: its parts and what each took
for entry in "${lane_pids[@]}"; do
  wait "${entry%%:*}" || status=1
  cat "build/lane-${entry#*:}.txt"
done
# A machine upgraded from 12 to 13 with this machine's packages and the lane's.
if [[ " ${QUILLORA_LANES-trixie} " == *" trixie "* ]] && compgen -G "dist/*+deb12u1_amd64.deb" >/dev/null &&
    compgen -G "build/lane-trixie/dist/*+deb13u1_amd64.deb" >/dev/null; then
  start=$(date +%s)
  mkdir -p build/debs12 && cp dist/*+deb12u1_amd64.deb build/debs12/
  bash tests/packaging/upgrade_smoke.sh "$PWD/build/upgrade-root" build/debs12 build/lane-trixie/dist || status=1
  echo "upgrade 12 -> 13: $(($(date +%s) - start)) s"
fi
# --- end of the Debian 13 lane
exit $status
