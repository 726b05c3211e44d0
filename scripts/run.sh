#!/usr/bin/env bash
# Builds the desktop program and starts it on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build run
# A first run compiles the sources a few at a time (a unity build): the window
# is up in half the time a file-by-file build takes.
cmake -S . -B build -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build build -j"$(nproc)" --target quillora
# X11, or Wayland where the program is built on FLTK 1.4 (Debian 13); the
# program itself says so when its toolkit cannot use the one given.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Quillora needs a graphical display, and DISPLAY is not set (nor WAYLAND_DISPLAY)." >&2
  echo "Start it from a desktop session, or try: Xvfb :1 & DISPLAY=:1 bash scripts/run.sh" >&2
  exit 1
fi
exec build/app/quillora "$@"
