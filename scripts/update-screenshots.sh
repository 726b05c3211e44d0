#!/usr/bin/env bash
# Copies the X-server test's screenshots of both pages, the browser test's of
# the web page and the GNOME and KWin tests' of the window to DEST (default
# docs/), where the README shows them. Run the tests first (bash scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
dest=${1:-docs}
mkdir -p "$dest"
for page in entry result; do
  src=build/screenshots/linux-$page.png
  [[ -f $src ]] || { echo "update-screenshots.sh: $src is missing; run bash scripts/test.sh" >&2; exit 1; }
  cp "$src" "$dest/$page-page.png"
done
# The web page at a phone's and a desktop's width, from the browser test.
for width in 1280 360; do
  for mode in "" -dark -forced-colors -print; do
    src=build/screenshots/future-page-$width$mode.png
    [[ -f $src ]] && cp "$src" "$dest/future-page-$width$mode.png"
  done
done
# The window with its title bar under GNOME Shell (100 %, 200 %) and KWin,
# from the Debian 13 lane's tests (scripts/lane.sh), where they ran.
lane_shots=build/lane-trixie/build-root/src/build/screenshots
for desktop in gnome-100 gnome-200 kwin-100; do
  [[ -f $lane_shots/$desktop-window.png ]] && cp "$lane_shots/$desktop-window.png" "$dest/$desktop-window.png"
done
echo "Screenshots in $dest/"
