#!/usr/bin/env bash
# Builds the Debian packages: dist/quillora_VERSION_amd64.deb (the desktop
# program) and dist/quillora-future_VERSION_amd64.deb (the server of the web
# page that its "未来" button opens, with a systemd unit and an nginx site).
# Only what they hold is built: not the tests, not the Windows program.
# QUILLORA_BUILD_DIR chooses the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-lib.sh  # the release time and umask, SHA256SUMS, signing
build=${QUILLORA_BUILD_DIR:-build}
scripts/deps.sh build run package
# File by file, whatever the run command left in the folder (a unity build):
# the packages' bytes do not depend on which command ran there before.
cmake -S . -B "$build" -DCMAKE_UNITY_BUILD=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillora quillora_caption_subset quillora_docs quillora-future \
  quillora_future_docs
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$PWD/package" >/dev/null)
mkdir -p dist
debs=()
for name in quillora quillora-future; do
  deb=$(ls "$build"/package/${name}_*_amd64.deb)
  cp "$deb" dist/
  debs+=("dist/$(basename "$deb")")
  echo "Debian package: dist/$(basename "$deb")"
done
write_sums dist dist/quillora_*_amd64.deb dist/quillora-future_*_amd64.deb
echo "Install the desktop program with: sudo apt install ./${debs[0]}"
echo "Only for the site that serves the web page (docs/DEPLOYING.md): sudo apt install ./${debs[1]}"
