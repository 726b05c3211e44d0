#!/usr/bin/env bash
# Slow and idle clients straight at quillora-future (any local process can
# reach its port): 64 connections sending their request a byte every 3 s and
# 1,100 connections that send nothing must not stop anyone else's pages, and
# the server's time-outs end them: a slow request head gets 408, an idle
# connection is closed, and the server's descriptors go back down.
# Usage: slow_clients_test.sh QUILLORA-FUTURE
set -uo pipefail
server=$(realpath "$1")
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../e2e/lib.sh"
work=$(mktemp -d)
SERVER_PID="" slow=""
trap '[[ -n $slow ]] && kill "$slow" 2>/dev/null; [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
ulimit -n 4096 2>/dev/null || { echo "skipped: 4096 open files are not allowed here"; exit 77; }
port=$(free_port)
start_server "$server" "$port" "$work/server.log" || { cat "$work/server.log"; exit 1; }
page="http://127.0.0.1:$port/quillora/future.php?date_time=19860121"
before=$(descriptors "$SERVER_PID")

# 64 connections, one byte of a request each every 3 s, in one background
# process; each writes what it was answered to its own file at the end.
(
  trap '' PIPE
  request=$'GET /quillora/future.php?date_time=19860121 HTTP/1.1\r\nHost: a\r\n\r\n'
  fds=()
  for i in $(seq 64); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port" || exit 1
    fds+=("$fd")
  done
  for round in $(seq 5); do
    for fd in "${fds[@]}"; do printf '%s' "${request:round-1:1}" >&"$fd" 2>/dev/null; done
    sleep 3
  done
  for i in "${!fds[@]}"; do timeout 1 cat <&"${fds[i]}" >"$work/slow$i.txt" 2>/dev/null; done
) &
slow=$!

# 1,100 connections that send nothing, held by this shell.
idle=()
for i in $(seq 1100); do
  exec {fd}<>"/dev/tcp/127.0.0.1/$port" || break
  idle+=("$fd")
done
check "1,100 idle connections are open" eq "${#idle[@]}" 1100
sleep 1
check "the server holds them all" ge "$(descriptors "$SERVER_PID")" $((before + 1100))

# Meanwhile another client gets its pages, one a second for 8 s.
served=0
: >"$work/times.txt"
for i in $(seq 8); do
  code=$(curl -sS --max-time 5 -o /dev/null -w '%{http_code} %{time_total}' "$page" 2>/dev/null)
  echo "$code" >>"$work/times.txt"
  [[ ${code%% *} == 200 ]] && served=$((served + 1))
  sleep 1
done
check "every page was served while they lasted (8 of 8)" eq "$served" 8
echo "    seconds per page: $(awk '{print $2}' "$work/times.txt" | paste -sd' ')"

# The time-outs: 10 s for a request's head, counted from the connection's opening.
wait "$slow"
slow=""
answered=$(cat "$work"/slow*.txt 2>/dev/null | grep -ac '^HTTP/1.1 408')
check "each slow request head was answered 408 (64 of 64)" eq "$answered" 64
# How many of these descriptors the server has closed: reading each reaches
# its end within 2 s (allowing for a loaded machine). One process looks at
# them all: one per connection took a minute on a loaded machine.
closed=$(python3 - "${idle[@]}" <<'PY'
import os, select, sys, time
open_fds = {int(fd) for fd in sys.argv[1:]}
ended = 0
deadline = time.monotonic() + 2
poller = select.poll()
for fd in open_fds:
    poller.register(fd, select.POLLIN)
while open_fds and time.monotonic() < deadline:
    for fd, _ in poller.poll(max(0, deadline - time.monotonic()) * 1000):
        try:
            data = os.read(fd, 65536)
        except OSError:  # reset, not ended
            data = None
        if not data:
            ended += data is not None
            open_fds.discard(fd)
            poller.unregister(fd)
print(ended)
PY
)
for fd in "${idle[@]}"; do exec {fd}<&-; done
check "every idle connection was closed by the server (1100 of 1100)" eq "$closed" 1100
sleep 0.5
check "the server's descriptors are back to what they were" le "$(descriptors "$SERVER_PID")" $((before + 2))
check "a page is still served" eq "$(curl -sS --max-time 5 -o /dev/null -w '%{http_code}' "$page")" 200
echo "    VmRSS: $(awk '/^VmRSS/ {print $2, $3}' "/proc/$SERVER_PID/status")"
echo "$FAILURES failed"
exit $((FAILURES > 0))
