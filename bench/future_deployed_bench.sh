#!/usr/bin/env bash
# The page as deployed, beside nginx's own ceiling, on this machine in one run:
#   A. the shipped nginx site (TLS with a throwaway certificate, the shipped
#      upstream settings) in front of quillora-future, one instance per
#      upstream server line of the site;
#   B. the same nginx site in front of a second, local nginx serving a static
#      copy of the same page (the same bytes and headers), as the upstream;
# each under `wrk -t2 -c64 --latency` over HTTPS, in ROUNDS alternating
# rounds (default 3): requests per second, p50, p99 and errors, and their medians. nginx runs with Debian's default worker settings
# (worker_processes auto, worker_connections 768), unprivileged from a
# private folder. Then the direct comparison of bench/future_bench.sh.
# Usage: bench/future_deployed_bench.sh [QUILLORA_FUTURE] [SECONDS]
#   SITE=file  another site file than packaging/future/nginx-quillora-future.conf
#   DIRECT=0   leave out the direct comparison
#   SERVER_ARGS="--threads 1"  more options for each instance
set -uo pipefail
cd "$(dirname "$0")/.."
server=$(realpath "${1:-build/future/quillora-future}")
seconds=${2:-10}
site=$(realpath "${SITE:-packaging/future/nginx-quillora-future.conf}")
source tests/lib.sh      # wait_for_line, which start_server uses
source tests/e2e/lib.sh  # free_port: below the ephemeral range, where TIME-WAIT piles up
for tool in wrk nginx curl openssl; do
  command -v "$tool" >/dev/null || { echo "future_deployed_bench.sh: $tool is missing (scripts/deps.sh web)" >&2; exit 1; }
done
work=$(mktemp -d)
chmod 755 "$work"  # nginx started by root serves as the user nobody
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [[ -n ${SERVER_ARGS:-} ]]; then
  printf '#!/bin/sh\nexec %q %s "$@"\n' "$server" "$SERVER_ARGS" >"$work/server.sh"
  chmod +x "$work/server.sh"
  server=$work/server.sh
fi
host=localhost  # resolves to 127.0.0.1 here, and is sent as the TLS server name
# The site's upstream lines name the instances (8080, and 8081 when it has two).
instances=$(grep -cE '^\s*server 127\.0\.0\.1:808[0-9]' "$site")
ports=()
for i in $(seq "$instances"); do
  # A port free to connect to may still be some connection's local port: try another.
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    start_server "$server" "$port" "$work/server$i.log" && break
  done
  kill -0 "$SERVER_PID" 2>/dev/null || { cat "$work/server$i.log" >&2; exit 1; }
  pids+=("$SERVER_PID")
  ports+=("$port")
done
query="/quillora/future.php?date_time=19860121"

# The static copy: the page's bytes and headers as the server sends them now.
mkdir -p "$work/static/www" "$work/static/tmp"
curl -sS -D "$work/static/headers" -o "$work/static/www/future.html" "http://127.0.0.1:${ports[0]}$query" || exit 1
chmod -R a+rX "$work/static"
add_headers=$(grep -iE '^(Content-Security-Policy|Referrer-Policy|X-Content-Type-Options|Cross-Origin-Resource-Policy|Cache-Control):' \
  "$work/static/headers" | tr -d '\r' | sed -E 's/^([^:]*): (.*)$/        add_header \1 "\2" always;/')
static_port=$(free_port)
cat >"$work/static/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/static/nginx.pid;
error_log $work/static/error.log warn;
events { worker_connections 768; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 10000;
    client_body_temp_path $work/static/tmp/body;
    proxy_temp_path $work/static/tmp/proxy;
    fastcgi_temp_path $work/static/tmp/fastcgi;
    uwsgi_temp_path $work/static/tmp/uwsgi;
    scgi_temp_path $work/static/tmp/scgi;
    server {
        listen 127.0.0.1:$static_port;
        location = /quillora/future.php {
            default_type "text/html; charset=utf-8";
            alias $work/static/www/future.html;
$add_headers
        }
    }
}
CONF
nginx -c "$work/static/nginx.conf" -p "$work/static" >"$work/static/out" 2>&1 &
pids+=($!)
wait_for_port "$static_port" 10 || { cat "$work/static/out" "$work/static/error.log" >&2; exit 1; }

# front DIR UPSTREAM_PORT...: the shipped site in front of those ports, with
# Debian's worker settings; sets FRONT_PORT (its HTTPS port) and NGINX_PID.
front() {
  local dir=$1 https http
  shift
  mkdir -p "$dir"
  https=$(free_port)
  http=$(free_port)
  make_cert "$host" "$dir" >/dev/null || return 1
  start_nginx "$site" "$dir" "$host" "$https" "$http" "$@" >&2 || return 1
  # The helper starts nginx with one worker, as the tests want: reloaded as deployed.
  sed -i -e 's/^worker_processes 1;/worker_processes auto;/' \
         -e 's/worker_connections [0-9]*;/worker_connections 768;/' "$dir/nginx.conf"
  kill -HUP "$NGINX_PID"
  local _
  for _ in $(seq 50); do  # until the new workers have replaced the old one
    (($(pgrep -c -P "$NGINX_PID") == $(nproc))) && break
    sleep 0.1
  done
  FRONT_PORT=$https
  wait_for_port "$https" 10
}
front "$work/page" "${ports[@]}" || { echo "the site did not start" >&2; exit 1; }
pids+=("$NGINX_PID")
page_port=$FRONT_PORT
static_ports=()
for _ in "${ports[@]}"; do static_ports+=("$static_port"); done
front "$work/copy" "${static_ports[@]}" || { echo "the site did not start" >&2; exit 1; }
pids+=("$NGINX_PID")
copy_port=$FRONT_PORT

page_url="https://$host:$page_port$query"
copy_url="https://$host:$copy_port$query"
page_size=$(curl -sSk -o /dev/null -w '%{size_download}' "$page_url")
copy_size=$(curl -sSk -o /dev/null -w '%{size_download}' "$copy_url")
[[ $page_size == "$copy_size" && $page_size -gt 1000 ]] ||
  { echo "the page ($page_size bytes) and its copy ($copy_size bytes) differ" >&2; exit 1; }

source "$(dirname "$0")/wrk_lib.sh"
rounds=${ROUNDS:-3}
echo "As deployed: the shipped site ($(basename "$site"), $instances instance(s) upstream), TLS, $(nproc) cores," \
  "page of $page_size bytes, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %12s %10s %10s %8s %10s\n' "wrk -t2 -c64 -d${seconds}s over HTTPS" "requests/s" "p50 ms" "p99 ms" "errors" "requests"
: >"$work/page.txt"
: >"$work/copy.txt"
# Rounds alternate, so a neighbour's load on the machine falls on both.
for round in $(seq "$rounds"); do
  for side in page copy; do
    url=$page_url label="nginx + quillora-future (page)"
    [[ $side == copy ]] && url=$copy_url label="nginx + nginx (static copy)"
    read -r req rps p99 err p50 < <(run_wrk "$url" "$seconds" "$work/wrk-$side.txt")
    printf '%-40s %12s %10s %10s %8s %10s\n' "$label" "$rps" "$(ms "$p50")" "$(ms "$p99")" "$err" "$req"
    echo "$rps $(ms "$p50") $(ms "$p99") $err" >>"$work/$side.txt"
  done
done
for side in page copy; do
  read -r "${side}_rps" < <(awk '{print $1}' "$work/$side.txt" | median)
  read -r "${side}_p50" < <(awk '{print $2}' "$work/$side.txt" | median)
  read -r "${side}_p99" < <(awk '{print $3}' "$work/$side.txt" | median)
  read -r "${side}_err" < <(awk '{s += $4} END {print s}' "$work/$side.txt")
done
echo "medians of $rounds rounds: page $page_rps requests/s, p50 $page_p50 ms, p99 $page_p99 ms, $page_err errors;" \
  "static copy $copy_rps requests/s, p50 $copy_p50 ms, p99 $copy_p99 ms, $copy_err errors"
echo "rate ratio page / static copy: $(awk -v a="$page_rps" -v b="$copy_rps" 'BEGIN {printf "%.2f", a / b}')," \
  "p99 ratio: $(awk -v a="$page_p99" -v b="$copy_p99" 'BEGIN {printf "%.2f", a / b}')"
for i in "${!ports[@]}"; do
  echo "VmRSS of instance $((i + 1)): $(awk '/^VmRSS/ {print $2}' "/proc/${pids[i]}/status") kB"
done

if [[ ${DIRECT:-1} != 0 ]]; then
  # The sites are stopped first: the direct comparison has the machine to itself.
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  pids=()
  echo
  echo "Directly (bench/future_bench.sh):"
  bash bench/future_bench.sh "$server" "$seconds"
fi
