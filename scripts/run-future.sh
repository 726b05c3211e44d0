#!/usr/bin/env bash
# Builds the web page's server and serves the page on this machine, on
# 127.0.0.1 only; prints the page's address once the server listens. Ctrl+C
# stops it.
# Usage: scripts/run-future.sh [PORT]   (default 8080, or a free port when
#   8080 is taken; a PORT given that is taken is an error)
# QUILLORA_BUILD_DIR chooses the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUILLORA_BUILD_DIR:-build}
scripts/deps.sh build
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillora-future

ready=$(mktemp)
server=""
trap '[[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server"; rm -f "$ready"; exit 0' INT TERM
# serve PORT: starts the server; true once it says where it listens, false
# when it ends first (the port is taken).
serve() {
  "$build"/future/quillora-future --listen "127.0.0.1:$1" >"$ready" &
  server=$!
  until grep -q 'listening on http://' "$ready"; do
    kill -0 "$server" 2>/dev/null || { wait "$server" || true; server=""; return 1; }
    sleep 0.1
  done
}
if [[ -n ${1:-} ]]; then
  serve "$1" || { echo "run-future.sh: port $1 on 127.0.0.1 is taken; give another: bash scripts/run-future.sh PORT" >&2; exit 1; }
elif ! serve 8080; then
  echo "Port 8080 is taken; the server takes a free one." >&2
  serve 0 || exit 1
fi
# The address the server itself reports, with the port it listens on.
page=$(grep -o 'http://[^ ]*/quillora/future.php' "$ready" | head -n 1)
echo "The page for 19860121: $page?date_time=19860121"
wait "$server"
