#!/usr/bin/env bash
# One quillora-future handed its listening socket as systemd hands it
# (systemd-socket-activate sets LISTEN_FDS): restarted in the middle of a
# bounded load, no connection is refused, for the socket outlives the process
# and new connections wait in its queue. A small supervisor holds the socket
# between processes, as systemd does between a service's runs, and starts
# the program again when it ends (Restart=).
# Usage: socket_activation_test.sh QUILLORA_FUTURE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib.sh"
source "$here/lib.sh"
for tool in systemd-socket-activate wrk curl; do
  command -v $tool >/dev/null || skip "$tool is not installed (scripts/deps.sh web)"
done
server=$(realpath "$1")
work=$(mktemp -d)
cleanup() {
  touch "$work/stop"
  [[ -n ${ACTIVATE_PID:-} ]] && kill "$ACTIVATE_PID" 2>/dev/null
  [[ -s $work/pid ]] && kill "$(cat "$work/pid")" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
port=$(free_port)
page="http://127.0.0.1:$port/quillora/future.php?date_time=19860121"

# The supervisor: the socket stays open in it (descriptor 3); each run of the
# program gets LISTEN_PID set to its own process id, then the program itself.
cat >"$work/supervise.sh" <<'SH'
work=$1
shift
runs=0
until [[ -e $work/stop ]]; do
  (export LISTEN_PID=$BASHPID; exec "$@") >>"$work/server.log" 2>&1 &
  echo $! >"$work/pid"
  runs=$((runs + 1))
  echo "$runs" >"$work/runs"
  wait $!
  sleep 1  # the unit's RestartSec=
done
SH
# The address given with --listen is the unit's: the socket handed over wins.
systemd-socket-activate -l "127.0.0.1:$port" bash "$work/supervise.sh" "$work" \
  "$server" --listen "127.0.0.1:$port" >"$work/activate.log" 2>&1 &
ACTIVATE_PID=$!
answered=""
for _ in $(seq 10); do
  [[ $(curl -s -m 1 -o /dev/null -w '%{http_code}' "$page") == 200 ]] && { answered=yes; break; }
done
check "the server answers on the socket it was handed" test -n "$answered"
check "... in its first run (it took the socket, not --listen)" eq "$(cat "$work/runs" 2>/dev/null)" 1
[[ -n $answered ]] || { sed 's/^/    /' "$work/server.log"; echo "$FAILURES failed"; exit 1; }

wrk -t2 -c16 -d6s --timeout 10s "$page" >"$work/wrk.txt" 2>&1 &
wrk=$!
sleep 2
kill -TERM "$(cat "$work/pid")"
wait "$wrk"
check "the server was restarted in the middle of the run" eq "$(cat "$work/runs")" 2
# Refused connections are wrk's connect errors. A kept-alive connection that
# the stopping process closes just as wrk sends on it is a read error; the
# client's to retry, as browsers and nginx do, and it is shown, not judged.
check "no connection refused" \
  bash -c "grep -q 'requests in' '$work/wrk.txt' && ! grep -qE 'Socket errors: connect [1-9]' '$work/wrk.txt'"
sed -n 's/^ *\([0-9]* requests in.*\)/    \1/p; s/^\( *Socket errors.*\)/    \1/p; s/^\( *Non-2xx.*\)/    \1/p' "$work/wrk.txt"
echo "$FAILURES failed"
exit $((FAILURES > 0))
