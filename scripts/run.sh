#!/usr/bin/env bash
# Builds the desktop program and starts it on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build run
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target quillora
# X11, or Wayland where the program is built on FLTK 1.4 (Debian 13); the
# program itself says so when its toolkit cannot use the one given.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Quillora needs a graphical display, and DISPLAY is not set (nor WAYLAND_DISPLAY)." >&2
  echo "Start it from a desktop session, or try: Xvfb :1 & DISPLAY=:1 bash scripts/run.sh" >&2
  exit 1
fi
exec build/app/quillora "$@"
