#!/usr/bin/env bash
# Builds the web page's server and serves the page on this machine, on
# 127.0.0.1 only; prints the page's address once it answers. Ctrl+C stops it.
# Usage: scripts/run-future.sh [PORT]   (default 8080)
# QUILLORA_BUILD_DIR chooses the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
build=${QUILLORA_BUILD_DIR:-build}
scripts/deps.sh build
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillora-future
"$build"/future/quillora-future --listen "127.0.0.1:$port" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server"; exit 0' INT TERM
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { wait "$server"; exit 1; }
  sleep 0.1
done
echo "The page for 19860121: http://127.0.0.1:$port/quillora/future.php?date_time=19860121"
wait "$server"
