#!/usr/bin/env bash
# Load on the web page's server beside nginx, on this machine in one run:
#   wrk -t2 -c64 -d10s --latency against quillora-future answering the page
#   for 19860121, then against nginx serving a static file of the same bytes
#   (the page itself, saved once), in ROUNDS alternating rounds (default 3);
#   requests per second, p50 and p99 latency, errors and their medians,
#   and the server's resident memory (VmRSS) before and after each 100 000
#   requests. Both listen on 127.0.0.1 only; nginx runs unprivileged from a
#   private configuration with its default worker count and no access log.
# Usage: bench/future_bench.sh [QUILLORA_FUTURE] [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."
server=$(realpath "${1:-build/future/quillora-future}")
seconds=${2:-10}
source tests/lib.sh  # wait_for_line, which start_server uses
source tests/e2e/lib.sh
for tool in wrk nginx curl; do
  command -v "$tool" >/dev/null || { echo "future_bench.sh: $tool is missing (scripts/deps.sh web)" >&2; exit 1; }
done
work=$(mktemp -d)
SERVER_PID="" NGINX_PID=""
cleanup() {
  [[ -n $NGINX_PID ]] && kill "$NGINX_PID" 2>/dev/null
  [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

server_port=$(free_port)
start_server "$server" "$server_port" "$work/server.log" || { cat "$work/server.log" >&2; exit 1; }
page="http://127.0.0.1:$server_port/quillora/future.php?date_time=19860121"
mkdir -p "$work/www/quillora" "$work/tmp"
# nginx started by root serves as the unprivileged user nobody: the files must be readable.
chmod 755 "$work" "$work/www" "$work/www/quillora"
curl -sS -o "$work/www/quillora/future.html" "$page" || exit 1
chmod 644 "$work/www/quillora/future.html"
size=$(stat -c %s "$work/www/quillora/future.html")

nginx_port=$(free_port)
while [[ $nginx_port == "$server_port" ]]; do nginx_port=$(free_port); done
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    default_type text/html;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    server {
        listen 127.0.0.1:$nginx_port;
        root $work/www;
    }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" >"$work/nginx.out" 2>&1 &
NGINX_PID=$!
wait_for_port "$nginx_port" 10 || { cat "$work/nginx.out" "$work/nginx-error.log" >&2; exit 1; }
static="http://127.0.0.1:$nginx_port/quillora/future.html"
[[ $(curl -sS -o /dev/null -w '%{size_download}' "$static") == "$size" ]] || { echo "static copy differs in size" >&2; exit 1; }

rss() { awk '/^VmRSS/ {print $2}' "/proc/$SERVER_PID/status"; }  # kB
source "$(dirname "$0")/wrk_lib.sh"
rounds=${ROUNDS:-3}
echo "quillora-future $("$server" --version | awk '{print $2}') vs nginx $(nginx -v 2>&1 | sed 's/.*nginx\///'), page of $size bytes, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
rss_start=$(rss)
printf '%-28s %12s %10s %10s %8s %10s\n' "wrk -t2 -c64 -d${seconds}s" "requests/s" "p50 ms" "p99 ms" "errors" "requests"
: >"$work/server.txt"
: >"$work/nginx.txt"
s_req=0 s_err=0
# Rounds alternate, so a neighbour's load on the machine falls on both.
for round in $(seq "$rounds"); do
  for side in server nginx; do
    url=$page label="quillora-future (page)"
    [[ $side == nginx ]] && url=$static label="nginx (static, same bytes)"
    read -r req rps p99 err p50 < <(run_wrk "$url" "$seconds" "$work/wrk-$side.txt")
    printf '%-28s %12s %10s %10s %8s %10s\n' "$label" "$rps" "$(ms "$p50")" "$(ms "$p99")" "$err" "$req"
    echo "$rps $(ms "$p50") $(ms "$p99")" >>"$work/$side.txt"
    if [[ $side == server ]]; then s_req=$((s_req + req)); s_err=$((s_err + err)); fi
  done
done
for side in server nginx; do
  read -r "${side}_rps" < <(awk '{print $1}' "$work/$side.txt" | median)
  read -r "${side}_p50" < <(awk '{print $2}' "$work/$side.txt" | median)
  read -r "${side}_p99" < <(awk '{print $3}' "$work/$side.txt" | median)
done
echo "medians of $rounds rounds: quillora-future $server_rps requests/s, p50 $server_p50 ms, p99 $server_p99 ms;" \
  "nginx $nginx_rps requests/s, p50 $nginx_p50 ms, p99 $nginx_p99 ms"
echo "rate ratio quillora-future / nginx: $(awk -v a="$server_rps" -v b="$nginx_rps" 'BEGIN {printf "%.2f", a / b}')," \
  "p99 ratio: $(awk -v a="$server_p99" -v b="$nginx_p99" 'BEGIN {printf "%.2f", a / b}')"

# Memory over further rounds of 100 000 requests each, counted by wrk.
echo "VmRSS of quillora-future: $rss_start kB at start (one request served)"
served=$s_req
total_err=$s_err
for round in 1 2; do
  while ((served < round * 100000 + s_req)); do
    read -r req _ _ err _ < <(run_wrk "$page" 3 "$work/wrk-memory.txt")
    served=$((served + req))
    total_err=$((total_err + err))
  done
  echo "VmRSS of quillora-future: $(rss) kB after $served requests"
done
echo "errors over all $served requests to quillora-future: $total_err"
