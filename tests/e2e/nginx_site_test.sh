#!/usr/bin/env bash
# The shipped nginx site through real HTTP, in front of two quillora-future
# instances: other host names refused on both ports, the certificate
# authority's challenge and the redirect on port 80, the safety headers on
# nginx's own error pages, per-visitor limits that never refuse a page load,
# and no birth date in any log, whatever fails (a refused request, both
# instances down, nginx out of connections).
# Usage: nginx_site_test.sh QUILLORA_FUTURE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/lib.sh"
source "$here/lib.sh"
for tool in nginx curl openssl; do
  command -v $tool >/dev/null || skip "$tool is not installed (scripts/deps.sh web)"
done
[[ -x /usr/bin/python3 ]] || skip "python3 is not installed (scripts/deps.sh web)"
server=$(realpath "$1")
site=$root/packaging/future/nginx-quillora-future.conf
work=$(mktemp -d)
chmod 755 "$work"  # nginx's workers read the challenge files
pids=()
cleanup() {
  kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
host=quillora.test
date=19860121
page="/quillora/future.php?date_time=$date"

port1=$(free_port) port2=$(free_port)
start_server "$server" "$port1" "$work/server1.log" && pids+=("$SERVER_PID")
start_server "$server" "$port2" "$work/server2.log" && pids+=("$SERVER_PID")
check "two instances listen" eq "${#pids[@]}" 2
[[ ${#pids[@]} == 2 ]] || cat "$work"/server*.log
make_cert "$host" "$work" >/dev/null
https=$(free_port) http=$(free_port)
check "nginx starts from the shipped site" start_nginx "$site" "$work" "$host" "$https" "$http" "$port1" "$port2"
pids+=("$NGINX_PID")
mkdir -p "$work/acme/.well-known/acme-challenge"
echo "token-e2e" >"$work/acme/.well-known/acme-challenge/token-e2e"

to="--resolve $host:$https:127.0.0.1 --resolve $host:$http:127.0.0.1 --resolve other.test:$https:127.0.0.1"
H=https://$host:$https
# fetch ARGS...: "STATUS CURL_EXIT" of one request, its headers in $work/headers.txt.
fetch() {
  local status
  # shellcheck disable=SC2086  # $to is words
  status=$(curl -sk $to -m 10 -D "$work/headers.txt" -o "$work/body.txt" -w '%{http_code}' "$@")
  echo "$status $?"
}
has_safety_headers() {
  grep -qi '^content-security-policy: ' "$work/headers.txt" && grep -qi '^x-content-type-options: nosniff' "$work/headers.txt" &&
    grep -qi '^referrer-policy: no-referrer' "$work/headers.txt" && grep -qi '^strict-transport-security: ' "$work/headers.txt"
}

# Each row: what, the expected "STATUS CURL_EXIT", whether nginx's safety
# headers are wanted, the curl arguments. A closed connection is status 000
# with exit 52 (HTTP/1.1) or 92 (HTTP/2); a refused handshake exit 35. Over
# TLS, Debian 13's curl and nginx end in exit 56 where 12's give 52: a
# row's wants are separated by commas.
long=$(printf 'a%.0s' $(seq 9000))
rows=(
  "the page|200 0|yes|$H$page"
  "the script|200 0|yes|$H/quillora/future.js"
  "another Host on port 80: closed unanswered|000 52|no|-H|Host: other.test|http://$host:$http$page"
  "no Host on port 80 (HTTP/1.0): closed unanswered|000 52|no|--http1.0|-H|Host:|http://$host:$http$page"
  "another name in the TLS handshake: refused|000 35|no|https://other.test:$https$page"
  "no name in the TLS handshake: refused|000 35|no|https://127.0.0.1:$https$page"
  "the site's name, another Host: closed unanswered|000 52,000 56|no|--http1.1|-H|Host: other.test|$H$page"
  "port 80 redirects to HTTPS|301 0|no|http://$host:$http$page"
  "port 80 serves the certificate authority's challenge|200 0|no|http://$host:$http/.well-known/acme-challenge/token-e2e"
  "an unknown challenge is 404|404 0|no|http://$host:$http/.well-known/acme-challenge/none"
  "nginx's 404 for another path|404 0|yes|$H/other?date_time=$date"
  "nginx's 400 for a bad Content-Length|400 0|yes|--http1.1|-H|Content-Length: abc|$H$page"
  "nginx's 413 for a body over 1k|413 0|yes|--data-binary|@$site|$H$page"
  "nginx's 414 for a 9000-byte address|414 0|yes|--http1.1|$H$page&x=$long"
  "a range is not asked of the server: the whole script|200 0|yes|-H|Range: bytes=0-9|$H/quillora/future.js"
)
one_of() {  # one_of GOT "WANT,WANT...": GOT is one of them
  local w
  IFS=',' read -r -a w <<<"$2"
  [[ " ${w[*]/#/|} " == *" |$1 "* ]] || { echo "    got '$1', want one of '$2'"; return 1; }
}
for row in "${rows[@]}"; do
  IFS='|' read -r -a fields <<<"$row"
  what=${fields[0]} want=${fields[1]} headers=${fields[2]}
  got=$(fetch "${fields[@]:3}")
  check "$what: $want" one_of "$got" "$want"
  [[ $headers == yes ]] && check "... with CSP, nosniff, Referrer-Policy and HSTS" has_safety_headers
done
check "the redirect goes to the same address over HTTPS" \
  grep -qi "^location: https://$host$page" <(curl -s $to -D - -o /dev/null "http://$host:$http$page")
check "the whole script despite the range" eq "$(wc -c <"$work/body.txt")" "$(curl -sk $to "$H/quillora/future.js" | wc -c)"

# A page load as a browser makes it (the page, script, stylesheet, pictures
# and icon at once, over six connections), five times in a row, from one
# visitor: none refused. Requests from another visitor as fast as they come
# meet the limit.
load=()
for path in "$page" /quillora/future.js /quillora/future.css /quillora/clock.png /quillora/clock@2x.png /favicon.ico; do
  load+=(-o /dev/null "$H$path")
done
: >"$work/load.txt"
for _ in 1 2 3 4 5; do
  # shellcheck disable=SC2086
  curl -sk --no-progress-meter $to --interface 127.0.0.3 --http1.1 --parallel --parallel-max 6 -w '%{http_code} %{url}\n' \
    "${load[@]}" >>"$work/load.txt"
done
check "five page loads from one visitor: none refused" eq "$(grep -c -e '^429' -e '^5' "$work/load.txt")" 0
check "... each of the page's own files answered 200" eq "$(grep -c '^200 .*/quillora/' "$work/load.txt")" 25
fast=()
for i in $(seq 120); do fast+=(-o /dev/null "$H$page&n=$i"); done
# shellcheck disable=SC2086
curl -sk $to --interface 127.0.0.4 --http1.1 -D "$work/fast-headers.txt" -w '%{http_code}\n' "${fast[@]}" >"$work/fast.txt"
check "120 requests one after another from one visitor meet the limit: 429" grep -q 429 "$work/fast.txt"
# The header block of the first 429 answer.
awk '/^HTTP\/1.1 429/ { found = 1 } found { print } found && /^\r?$/ { exit }' "$work/fast-headers.txt" >"$work/headers.txt"
check "... with CSP, nosniff, Referrer-Policy and HSTS" has_safety_headers

# Both instances gone: nginx's 502, with the headers.
kill "${pids[0]}" "${pids[1]}"
wait "${pids[0]}" "${pids[1]}" 2>/dev/null
check "both instances down: nginx's 502" eq "$(fetch "$H$page")" "502 0"
check "... with CSP, nosniff, Referrer-Policy and HSTS" has_safety_headers
kill "$NGINX_PID"
wait "$NGINX_PID" 2>/dev/null

# nginx out of connections: instances that take connections and never answer;
# one visitor holds 40 requests at once (past 32 it is refused), then twelve
# visitors connect 180 times with a request all but sent, and send the rest at
# once: nginx, with 256 connections, has none left to reach the instances for
# most of them, and answers those with its own 500. Its alert about that
# quotes each request line.
hole() {  # a port that accepts connections into its queue and never answers
  /usr/bin/python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(4096); time.sleep(120)' "$1" &
  pids+=($!)
}
hole1=$(free_port) hole2=$(free_port)
hole "$hole1"
hole "$hole2"
mkdir -p "$work/full"
cp "$work/cert.pem" "$work/key.pem" "$work/full/"
check "nginx starts again, in front of two instances that never answer" \
  start_nginx "$site" "$work/full" "$host" "$https" "$http" "$hole1" "$hole2"
pids+=("$NGINX_PID")
held=(/usr/bin/python3 "$here/connections.py" hold "$https" --tls --host "$host" --path "$page")
"${held[@]}" 40 --source 127.0.0.20 --seconds 3 --linger 20 >"$work/one-visitor.txt" 2>&1 &
pids+=($!)
for _ in $(seq 300); do  # its counts come once its 3 s of waiting are over
  grep -q '^none ' "$work/one-visitor.txt" && break
  sleep 0.1
done
check "one visitor with 40 requests at once: 8 refused (429)" grep -qx '429 8' "$work/one-visitor.txt"
grep -qx "429 8" "$work/one-visitor.txt" || sed "s/^/    one visitor: /" "$work/one-visitor.txt"
sources=()
for i in $(seq 30 41); do sources+=("127.0.0.$i"); done
"${held[@]}" 180 --source "${sources[@]}" --seconds 5 --headers "$work/exhaustion-headers.txt" >"$work/exhaustion.txt" 2>&1
check "twelve visitors with 15 requests each: none refused by the per-visitor limits" test -z "$(grep '^429 ' "$work/exhaustion.txt")"
check "nginx ran out of connections to reach the instances: its 500" grep -q '^500 ' "$work/exhaustion.txt"
sed 's/^/    answers: /' "$work/exhaustion.txt"
awk '/^HTTP\/1.1 500/ { found = 1 } found { print } found && /^\r?$/ { exit }' "$work/exhaustion-headers.txt" >"$work/headers.txt"
check "... with CSP, nosniff, Referrer-Policy and HSTS" has_safety_headers

# Whatever failed above, no log holds the date, the query or the long address.
for log in "$work"/*.log "$work"/full/*.log; do
  check "no birth date in $(basename "$(dirname "$log")")/$(basename "$log")" \
    test -z "$(grep -l -e "$date" -e date_time -e aaaaaaaa "$log")"
done
check "the access log recorded the requests" grep -q '"GET /quillora/future.php HTTP/' "$work/quillora-future.access.log"
echo "$FAILURES failed"
exit $((FAILURES > 0))
