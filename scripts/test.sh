#!/usr/bin/env bash
# Builds everything and runs every test: the plain build (with the Windows
# program cross-built inside it), the sanitizer build (with a short fuzz run),
# the desktop program under Xvfb, the Windows program under Wine, the
# README's own commands (run, install, package, Windows build), piuparts
# on the Debian packages these made, and a second build of the release
# artifacts compared byte for byte with the first. Each part says what it
# took ("host: ctest: ok in 700 s, 900 s of CPU"), the Debian 13 lane's parts at the end.
# `scripts/test.sh quick` is the developer's loop instead: see quick.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[[ ${1:-} == quick ]] && exec bash scripts/quick.sh

source scripts/lib.sh
timed host deps scripts/deps.sh build run package test web windows release piuparts
# A full disk fails the tests far from its cause, one by one, until the run
# times out: told here instead. The build trees, chroots and Wine prefixes
# take some 14 GB at their peak, the compiler's cache up to 4 more.
need_gb=16
free_gb() { echo $(($(df -Pk . | awk 'NR == 2 {print $4}') / 1024 / 1024)); }
if (($(free_gb) < need_gb)); then
  echo "test.sh: $(free_gb) GB free on this checkout's disk; the tests need about $need_gb GB" >&2
  exit 1
fi
# The faketime wrapper names a semaphore and a shared memory object after its
# own PID in /dev/shm and leaves them when it is killed; a later wrapper that
# gets the same PID then fails at once ("sem_open: File exists") and its
# program never starts. Those of PIDs no longer running are removed first.
for leftover in /dev/shm/sem.faketime_sem_* /dev/shm/faketime_shm_*; do
  if [[ -e $leftover && ! -d /proc/${leftover##*_} ]]; then rm -f "$leftover"; fi
done
# Every build this command makes, the README's fresh copies and the release
# builds among them, compiles through ccache (installed by deps.sh test):
# CMake takes these as its launchers when it configures a new build folder.
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
# A clone in another folder compiles the same files: with paths taken relative
# to the checkout, its objects come from an earlier clone's (a new clone's
# first build took 640 s instead of 80). The objects hold no folder: the build
# maps it away (-ffile-prefix-map).
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# So is the caption face, cut once instead of in every build that packages
# (scripts/caption_font_subset.py); the reproducible check cuts its own.
export QUILLORA_FONT_CACHE=$(cache_dir)/caption-faces

# --- Debian 13 lane (scripts/lane.sh): the same sources built and tested in a
# clean trixie chroot, side by side with this machine's own parts below, and
# then a machine upgraded from 12 to 13 with this machine's packages and the
# lane's; waited for at the end. QUILLORA_LANES= (empty) leaves it out.
mkdir -p build
rm -rf build/debs12
upgrade_after_lane() {  # once the lane's packages and this machine's are made
  local waited=0
  until [[ -e build/debs12/ready ]]; do
    ((waited++ < 3600)) || { echo "upgrade 12 -> 13: this machine's packages never came"; return 1; }
    sleep 1
  done
  compgen -G "build/lane-trixie/dist/*+deb13u1_amd64.deb" >/dev/null || return 0  # the lane said why
  timed trixie "upgrade from 12" bash tests/packaging/upgrade_smoke.sh "$PWD/build/upgrade-root" build/debs12 \
    build/lane-trixie/dist
}
lane_pids=()
lanes=()
# Each lane in a process group of its own (job control on while it starts),
# so that a host part that fails takes the whole lane down with it, its
# chroot's commands included, and not only the subshell that started it.
set -m
for lane in ${QUILLORA_LANES-trixie}; do
  [[ $(. /etc/os-release && echo "${VERSION_CODENAME:-}") == "$lane" ]] && continue  # this machine's own
  { code=0
    bash scripts/lane.sh "$lane" || code=$?
    if [[ $lane == trixie ]]; then upgrade_after_lane || code=1; fi
    exit $code; } </dev/null >"build/lane-$lane.txt" 2>&1 &
  lane_pids+=("$!:$lane")
  lanes+=("$lane")
done
set +m
stop_lanes() {
  local entry
  for entry in "${lane_pids[@]}"; do kill -- "-${entry%%:*}" 2>/dev/null; done
  return 0
}
trap stop_lanes EXIT
# --- end of the Debian 13 lane's start
timed host "browser test packages" bash tests/browser/install.sh

# File by file, whatever the run command left in build/ (a unity build): each
# file compiles on its own, and the compiler's cache keeps it by itself.
build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORA_WINDOWS=ON -DCMAKE_UNITY_BUILD=OFF >/dev/null &&
    cmake --build build -j"$jobs"
}
timed host build build
# This machine's packages, for piuparts and the upgrade above (the build is done: they take seconds).
mkdir -p build/debs12
timed host packages bash scripts/package.sh
if compgen -G "dist/*+deb12u1_amd64.deb" >/dev/null; then cp dist/*+deb12u1_amd64.deb build/debs12/; fi
touch build/debs12/ready
build_asan() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLORA_SANITIZE=ON -DQUILLORA_BENCH=OFF \
    -DQUILLORA_WINDOWS=OFF >/dev/null && cmake --build build-asan -j"$jobs"
}
timed host "sanitizer build" build_asan

# One new Wine prefix per locale for the whole run, copied for each test
# that asks for a new one (tests/lib.sh, make_wine_prefix).
export QUILLORA_WINE_PREFIXES=$PWD/build/wine-prefixes
rm -rf "$QUILLORA_WINE_PREFIXES"
status=0
# A test that fails once on a machine other jobs load is run once more; a
# fault fails both times, and the first failure's output stays in the log.
retry="--repeat until-pass:2"
in_dir() { (cd "$1" && shift && "$@"); }
timed host ctest in_dir build ctest --output-on-failure -j"$jobs" $retry || status=1
summaries=("host ctest:build/Testing/Temporary/LastTest.log")
# The README's commands, then piuparts, side by side with the sanitizer ctest
# and then the reproducible check: each of the two lines waits on its own
# (builds of one core, apt, lintian, chroots) where the other keeps the cores
# busy. piuparts reads this machine's packages from their copy in build/debs12,
# which the reproducible check's own build of dist/ leaves alone.
debs12=(build/debs12/*.deb)
[[ -e ${debs12[0]} ]] || debs12=()
{ code=0
  timed host "README commands" bash tests/readme/readme_test.sh || code=1
  timed host piuparts bash scripts/piuparts.sh "${debs12[@]}" || code=1
  exit $code; } </dev/null >build/readme-piuparts.txt 2>&1 &
beside=$!
timed host "sanitizer ctest" in_dir build-asan ctest --output-on-failure -j"$jobs" -LE gui $retry || status=1
summaries+=("sanitizer ctest:build-asan/Testing/Temporary/LastTest.log")
timed host reproducible bash scripts/check-reproducible.sh build/reproducible || status=1
wait "$beside" || status=1
cat build/readme-piuparts.txt
# --- Debian 13 lane: its parts and what each took
for entry in "${lane_pids[@]}"; do
  wait "${entry%%:*}" || status=1
  cat "build/lane-${entry#*:}.txt"
done
lane_pids=()
for lane in "${lanes[@]}"; do
  summaries+=("$lane lane ctest:build/lane-$lane/build-root/src/build/Testing/Temporary/LastTest.log")
done
# --- end of the Debian 13 lane
# Where the time went, and any test that passed only on its second try.
for entry in "${summaries[@]}"; do
  echo
  bash scripts/ctest-summary.sh "${entry%%:*}" "${entry#*:}"
done
# A run that passed leaves its logs, screenshots and packages, not the bulk it
# made for them (chroots and Wine prefixes, some 13 GB): runs one after another
# would fill the disk. A failed one leaves everything to look into.
if ((status == 0)); then
  if grep -qF " $PWD/build/" /proc/self/mountinfo; then
    echo "test.sh: something is still mounted in build/: its chroots are left in place"
  else
    # The tests' copies of the Wine prefix, as make_wine_prefix listed them.
    if [[ -f $QUILLORA_WINE_PREFIXES/copies.txt ]]; then xargs -r -d '\n' rm -rf <"$QUILLORA_WINE_PREFIXES/copies.txt"; fi
    for lane in "${lanes[@]}"; do  # the lane's screenshots and test log first
      mv "build/lane-$lane/build-root/src/build/screenshots" "build/lane-$lane/" 2>/dev/null || true
      mv "build/lane-$lane/build-root/src/build/Testing/Temporary/LastTest.log" "build/lane-$lane/" 2>/dev/null || true
    done
    as_root && "${AS_ROOT[@]}" rm -rf build/wine-prefixes build/upgrade-root build/lane-*/build-root build/lane-*/install-root
  fi
fi
echo "test.sh: $(free_gb) GB free on this checkout's disk at the end"
exit $status
