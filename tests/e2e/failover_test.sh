#!/usr/bin/env bash
# The shipped nginx site in front of two quillora-future instances, under a
# bounded load (wrk over TLS on loopback): one instance killed with SIGKILL in
# the middle costs the client no request, and once started again it is back
# in nginx's pool; one stopped with SIGTERM costs none either. Then 200 slow
# clients (a header byte a second) hold nginx's connections while a normal
# client still gets its pages, and nginx ends them at its header time-out.
# Usage: failover_test.sh QUILLORA_FUTURE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/lib.sh"
source "$here/lib.sh"
for tool in nginx curl openssl wrk; do
  command -v $tool >/dev/null || skip "$tool is not installed (scripts/deps.sh web)"
done
[[ -x /usr/bin/python3 ]] || skip "python3 is not installed (scripts/deps.sh web)"
server=$(realpath "$1")
work=$(mktemp -d)
declare -A instance=()
cleanup() {
  # Every job this script started, whether or not its start was seen through.
  kill $(jobs -p) 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# wrk sends the URL's host as SNI and Host; localhost resolves without help.
host=localhost
page="/quillora/future.php?date_time=19860121"

start() {  # start PORT: one instance, as its unit would start it
  start_server "$server" "$1" "$work/server-$1.log" && instance[$1]=$SERVER_PID
}
port1=$(free_port) port2=$(free_port)
start "$port1"
start "$port2"
check "two instances listen" test "${#instance[@]}" -eq 2
make_cert "$host" "$work" >/dev/null
https=$(free_port) http=$(free_port)
check "nginx starts from the shipped site" \
  start_nginx "$root/packaging/future/nginx-quillora-future.conf" "$work" "$host" "$https" "$http" "$port1" "$port2"
log=$work/quillora-future.access.log

# load SECONDS OUT: wrk against the page through nginx, in the background.
load() {
  # A slow answer is not a failed one: wrk waits as long as nginx does.
  wrk -t2 -c16 -d"$1" --timeout 10s --latency "https://$host:$https$page" >"$2" 2>&1 &
  WRK_PID=$!
}
# no_failures WRK_OUTPUT: requests were made and none failed at the client.
no_failures() {
  grep -q 'requests in' "$1" && ! grep -qE 'Socket errors|Non-2xx' "$1" || { sed 's/^/    /' "$1"; return 1; }
}
served_by() {  # served_by PORT FROM_LINE: requests in the access log after a line answered by PORT
  tail -n +"$2" "$log" | grep -c "127.0.0.1:$1 200\$"
}

# SIGKILL one instance two seconds into an eight-second run; start it again
# a second later, as systemd's Restart= would.
load 8s "$work/wrk-kill.txt"
sleep 2
kill -KILL "${instance[$port1]}"
wait "${instance[$port1]}" 2>/dev/null
sleep 1
start "$port1"
restarted_at=$(($(wc -l <"$log") + 1))
wait "$WRK_PID"
check "SIGKILL to one of two instances under load: no failed request" no_failures "$work/wrk-kill.txt"
echo "    $(grep -E 'Requests/sec|requests in' "$work/wrk-kill.txt" | tr -s ' ' | tr '\n' ' ')"
check "the killed instance, started again, is back in the pool" test "$(served_by "$port1" "$restarted_at")" -gt 0

# SIGTERM one instance in the middle of a run: it stops, nothing fails.
load 6s "$work/wrk-term.txt"
sleep 2
kill -TERM "${instance[$port2]}"
wait "${instance[$port2]}"
check "SIGTERM ends the instance with status 0" eq "$?" 0
unset "instance[$port2]"
wait "$WRK_PID"
check "SIGTERM to one of two instances under load: no failed request" no_failures "$work/wrk-term.txt"

# 200 slow clients on port 443 (from another address than the normal one)
# for 14 s; meanwhile a normal client asks for the page every 0.2 s. Its
# slowest page is compared with its slowest of 20 before, on this machine.
start "$port2"
normal() {  # normal N OUT: N pages, 0.2 s apart, "STATUS SECONDS" each
  : >"$2"
  for _ in $(seq "$1"); do
    curl -sk -m 5 -o /dev/null -w '%{http_code} %{time_total}\n' "https://$host:$https$page" >>"$2"
    sleep 0.2
  done
}
slowest() { sort -k2 -g "$1" | tail -n 1 | cut -d' ' -f2; }
normal 20 "$work/before.txt"
/usr/bin/python3 "$here/connections.py" slow "$https" 200 --tls --host "$host" --path "$page" \
  --source 127.0.0.7 --seconds 14 >"$work/slow.txt" 2>&1 &
slow=$!
sleep 2
normal 50 "$work/normal.txt"
wait "$slow"
check "200 slow clients held: a normal client got all 50 pages" eq "$(grep -c '^200 ' "$work/normal.txt")" 50
before=$(slowest "$work/before.txt") during=$(slowest "$work/normal.txt")
echo "    the normal client's slowest page: ${before}s before, ${during}s among the slow clients ($(cat "$work/slow.txt"))"
check "... none slower than a second or three times its slowest before" \
  awk -v t="$during" -v b="$before" 'BEGIN { exit !(t != "" && (t < 1 || t < 3 * b)) }'
check "nginx closed every slow client at its 10 s header time-out" \
  grep -qE '^closed 200 of 200 latest 1[0-2]$' "$work/slow.txt"
echo "$FAILURES failed"
exit $((FAILURES > 0))
