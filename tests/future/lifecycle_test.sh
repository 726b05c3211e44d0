#!/usr/bin/env bash
# How quillora-future starts and stops. SIGTERM: new connections are refused
# at once, a request already arriving is still answered, and the program
# exits 0 within seconds. Socket activation: a socket handed over as systemd
# does (systemd-socket-activate) is served, and while one process has stopped
# and the next has not started, a new connection waits in the socket's queue
# and is answered by the next. Wrong hand-overs are refused or ignored.
# Usage: lifecycle_test.sh QUILLORA-FUTURE [stop|activation]
# stop (the default): SIGTERM and wrong hand-overs; activation: the handed-over
# socket, a skip (status 77) without systemd-socket-activate.
set -uo pipefail
server=$(realpath "$1")
part=${2:-stop}
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../e2e/lib.sh"
work=$(mktemp -d)
SERVER_PID=""
trap '[[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
page=/quillora/future.php?date_time=19860121

# Waits up to $2 seconds for process $1 to end; sets STATUS to its exit status, or "running".
exit_within() {
  local _
  STATUS=running
  for _ in $(seq $(($2 * 20))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      STATUS=$?
      return
    fi
    sleep 0.05
  done
}

# One more descriptor (tests/e2e/lib.sh) once it has accepted a connection.
more_descriptors() { (($(descriptors "$1") > $2)); }

if [[ $part == stop ]]; then
# --- SIGTERM while a request is on its way ---
port=$(free_port)
start_server "$server" "$port" "$work/server.log" || { cat "$work/server.log"; exit 1; }
before=$(descriptors "$SERVER_PID")
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET %s HTTP/1.1\r\nHost: a\r\n' "$page" >&3  # the head's end comes after the signal
# The signal must come once the server holds the connection, not while it waits in the queue.
check "the server accepts the connection" poll 5 more_descriptors "$SERVER_PID" "$before"
kill -TERM "$SERVER_PID"
refused() { ! (exec 4<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
check "after SIGTERM a new connection is refused" poll 5 refused
printf '\r\n' >&3
timeout 5 cat <&3 >"$work/answer"
exec 3<&-
check "the request under way is answered whole" grep -aq 'id="next-birthday"' "$work/answer"
check "... and told the connection closes" grep -aqi '^Connection: close' "$work/answer"
exit_within "$SERVER_PID" 5
check "the program exits 0 within 5 s of SIGTERM" eq "$STATUS" 0
SERVER_PID=""

# An idle kept-alive connection does not hold the stop up.
start_server "$server" "$port" "$work/server.log" || { cat "$work/server.log"; exit 1; }
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /quillora/future.css HTTP/1.1\r\nHost: a\r\n\r\n' >&3
# Its answer's first line: the request is done and the connection idles.
IFS= read -r -t 5 status_line <&3
check "the kept-alive connection is answered" contains "${status_line:-}" "200"
kill -TERM "$SERVER_PID"
exit_within "$SERVER_PID" 2
check "with an idle connection open it exits 0 within 2 s" eq "$STATUS" 0
exec 3<&-
SERVER_PID=""

fi

# --- socket activation ---
if [[ $part == activation ]]; then
  command -v systemd-socket-activate >/dev/null ||
    skip "socket activation: systemd-socket-activate is missing (scripts/deps.sh web)"
  # Run by systemd-socket-activate, which holds the socket throughout: two
  # instances one after the other, each told the socket is its own.
  cat >"$work/instances.sh" <<'EOF'
server=$1 work=$2 port=$3 page=$4
source "$5"
instance() {  # instance N: one process on the handed-over socket, told it is for it
  (export LISTEN_PID=$BASHPID; exec "$server" --listen 127.0.0.1:0 >"$work/instance$1.log" 2>&1) &
  pid=$!
  wait_for_line 5 "$work/instance$1.log" 'listening on'  # tests/lib.sh, sourced below
}
instance 1
curl -sS -o /dev/null -w '%{http_code}\n' "http://127.0.0.1:$port$page" >"$work/first.txt" 2>&1
kill -TERM "$pid"
wait "$pid"
echo $? >"$work/first-exit.txt"
# Established connections to the port (state 01 in the kernel's table, by their
# remote end): accepted ones and those that wait in the listening socket's queue.
established() { awk -v p=":$(printf '%04X' "$port")" 'FNR > 1 && $3 ~ p"$" && $4 == "01" {n++} END {print n + 0}' /proc/net/tcp; }
before=$(established)
# No process: this connection must wait in the queue for the next one.
curl -sS --max-time 20 -o /dev/null -w '%{http_code}\n' "http://127.0.0.1:$port$page" >"$work/queued.txt" 2>&1 &
waiting=$!
# It is in the socket's queue once the kernel has established it.
for _ in $(seq 200); do (($(established) > before)) && break; sleep 0.05; done
instance 2
wait "$waiting"
kill -TERM "$pid"
wait "$pid"
echo $? >"$work/second-exit.txt"
EOF
  port=$(free_port)
  systemd-socket-activate -l "127.0.0.1:$port" bash "$work/instances.sh" "$server" "$work" "$port" "$page" \
    "$(realpath "$(dirname "$0")/../lib.sh")" \
    >"$work/activate.log" 2>&1 &
  activator=$!
  # It says so once its socket listens; it starts its program on the first connection: this one.
  check "systemd-socket-activate listens" poll 10 grep -q "Listening on" "$work/activate.log"
  first_code=$(curl -sS --max-time 20 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port$page" 2>&1)
  wait "$activator"
  check "the first connection is answered by the first instance" eq "$first_code" 200
  check "the handed-over socket is served" eq "$(cat "$work/first.txt" 2>/dev/null)" 200
  check "the first instance exits 0" eq "$(cat "$work/first-exit.txt" 2>/dev/null)" 0
  check "a connection made between the instances waits and is answered" eq "$(cat "$work/queued.txt" 2>/dev/null)" 200
  check "the second instance exits 0" eq "$(cat "$work/second-exit.txt" 2>/dev/null)" 0
  check "each instance says where it listens" grep -q "listening on http://127.0.0.1:$port/" "$work/instance2.log"
  finish
fi

# Hand-overs that are not for this process, or not one listening socket.
port=$(free_port)
LISTEN_PID=1 LISTEN_FDS=1 "$server" --listen "127.0.0.1:$port" >"$work/other.log" 2>&1 &
other=$!
wait_for_port "$port" 10
# The port opens a moment before the line that says so is written.
check "variables naming another process are ignored: --listen is used" poll 5 grep -q "127.0.0.1:$port" "$work/other.log"
kill -TERM "$other"
wait "$other"
bash -c 'export LISTEN_PID=$$ LISTEN_FDS=2; exec "$0" --listen 127.0.0.1:0' "$server" >/dev/null 2>"$work/two.err" 3</dev/null 4</dev/null
check "two handed-over sockets are refused with status 1" eq "$?" 1
check "... saying why" grep -q 'exactly one socket' "$work/two.err"
bash -c 'export LISTEN_PID=$$ LISTEN_FDS=1; exec "$0" --listen 127.0.0.1:0' "$server" >/dev/null 2>"$work/file.err" 3</dev/null
check "a handed-over descriptor that is no socket is refused with status 1" eq "$?" 1
finish
