#!/usr/bin/env bash
# The developer's loop (scripts/test.sh quick): the unit and headless tests,
# no display, no root, in about a minute after a build. Installs nothing that
# is already here, configures build-quick (no Windows cross-build, no benchmarks;
# a second time takes a second) and builds only what those tests run.
# The full scripts/test.sh stays what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
scripts/deps.sh build quick
cmake -S . -B build-quick -DQUILLORA_WINDOWS=OFF -DQUILLORA_BENCH=OFF >/dev/null
cmake --build build-quick -j"$jobs" --target quick_tests
cd build-quick
exec ctest --output-on-failure -j"$jobs" -L '^quick$'
