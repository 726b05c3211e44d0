#!/usr/bin/env bash
# scripts/run-future.sh when its port is taken: with no port given and 8080
# taken (by this test, or already by something else) it serves on a free port
# and prints that address, which answers; with a taken port given it says so
# and ends with status 1, printing no address.
# Usage: run_future_test.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/lib.sh"
source "$here/lib.sh"
[[ -x /usr/bin/python3 ]] || { echo "skipped: python3 is not installed (scripts/deps.sh web)"; exit 77; }
QUILLORA_BUILD_DIR=$(realpath "$1")
export QUILLORA_BUILD_DIR
work=$(mktemp -d)
holders=()
trap 'kill "${holders[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
hold_port() {  # a listener on 127.0.0.1:PORT that is not the page's server
  /usr/bin/python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(8); time.sleep(300)' "$1" &
  holders+=($!)
  wait_for_port "$1" 5
}
(exec 3<>/dev/tcp/127.0.0.1/8080) 2>/dev/null || hold_port 8080

bash "$root/scripts/run-future.sh" >"$work/default.txt" 2>&1 &
pid=$!
wait_for_line 120 "$work/default.txt" 'date_time=' "$pid"
address=$(grep -o 'http://127.0.0.1:[0-9]*/quillora/future.php?date_time=19860121' "$work/default.txt")
check "8080 taken: it says so" grep -q 'Port 8080 is taken' "$work/default.txt"
check "... and prints an address on another port" grep -qv ':8080/' <<<"${address:-:8080/}"
check "... where the page answers" eq "$(curl -s -o /dev/null -w '%{http_code}' "$address")" 200
kill "$pid"
wait "$pid"
check "... and Ctrl+C's signal ends it with status 0" eq "$?" 0

port=$(free_port)
hold_port "$port"
bash "$root/scripts/run-future.sh" "$port" >"$work/given.txt" 2>&1
check "a taken port given: status 1" eq "$?" 1
check "... it names the port as taken" grep -q "port $port on 127.0.0.1 is taken" "$work/given.txt"
check "... and prints no address" test -z "$(grep 'date_time=' "$work/given.txt")"
echo "$FAILURES failed"
exit $((FAILURES > 0))
