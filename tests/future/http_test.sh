#!/usr/bin/env bash
# The bad inputs through real HTTP: quillora-future on a free loopback port,
# driven by curl. Each row: a request target, the status, a piece of the
# expected answer, and a piece that must never appear (the query's markup).
# Usage: http_test.sh QUILLORA-FUTURE
set -uo pipefail
server=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

"$server" --listen 127.0.0.1:0 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 400); do
  grep -q 'listening on' "$work/out" && break
  sleep 0.05
done
base=$(sed -n 's|^quillora-future listening on \(http://[^/]*\)/quillora/future.php$|\1|p' "$work/out")
[[ -n $base ]] || { echo "FAILED: the server did not say where it listens"; cat "$work/out" "$work/err"; exit 1; }

long=$(printf '1%.0s' $(seq 100))
page=/quillora/future.php
rows=(
  # method|target|status|expected|forbidden
  "GET|$page?date_time=19860121|200|id=\"next-birthday\"|id=\"error\""
  "GET|$page|200|网址里没有出生日期|id=\"next-birthday\""
  "GET|$page?foo=19860121|200|网址里没有出生日期|"
  "GET|$page?date_time=|200|没有输入日期|"
  "GET|$page?date_time=1986012|200|日期只有 7 位数字|"
  "GET|$page?date_time=-19860121|200|减号|"
  "GET|$page?date_time=1986abcd|200|字母|"
  "GET|$page?date_time=1986%200121|200|空格|"
  "GET|$page?date_time=%E4%B8%80%E4%B9%9D%E5%85%AB%E5%85%AD|200|<code id=\"input-echo\">一九八六</code>|"
  "GET|$page?date_time=%D2%BB%BE%C5%B0%CB%C1%F9|200|<code id=\"input-echo\">一九八六</code>|"
  "GET|$page?date_time=19990230|200|1999 年 2 月没有 30 日|"
  "GET|$page?date_time=20991231|200|这个出生日期还没有到|"
  "GET|$page?date_time=$long|200|日期太长了|"
  "GET|$page?date_time=19860121&date_time=19860121|200|出现了 2 次|"
  "GET|$page?date_time=1986%2|200|编码残缺|"
  "GET|$page?date_time=1986%000121|200|<code id=\"input-echo\">1986␀0121</code>|"
  "GET|$page?date_time=%3Cscript%3Ealert(1)%3C%2Fscript%3E|200|&lt;script&gt;alert(1)&lt;/script&gt;|<script>alert"
  "GET|$page?date_time=<script>alert(1)</script>|200|&lt;script&gt;|<script>alert"
  "GET|$page?date_time=%22%3E%3Csvg%20onload%3Dalert(1)%3E|200|&quot;&gt;&lt;svg|<svg"
  "GET|$page?date_time='><b>x|200|&#39;&gt;&lt;b&gt;x|<b>"
  "HEAD|$page?date_time=19860121|200||"
  "POST|$page?date_time=19860121|405||"
  "PUT|$page|405||"
  "DELETE|/quillora/future.js|405||"
  "GET|/quillora/|404||"
  "GET|/quillora/future.php/../future.js|404||"
  "GET|/etc/passwd|404||"
  "GET|/quillora/future.phpx?date_time=19860121|404||"
  # cpp-httplib refuses an unknown method and a target over 8192 bytes itself.
  "BREW|$page|400||"
  "GET|$page?date_time=$(printf '1%.0s' $(seq 9000))|414||"
)

failed=0
for row in "${rows[@]}"; do
  IFS='|' read -r method target status expected forbidden <<<"$row"
  args=(-sS -o "$work/body" -D "$work/head" -w '%{http_code}' --request-target "$target")
  if [[ $method == HEAD ]]; then args+=(-I); else args+=(-X "$method"); fi
  got=$(curl "${args[@]}" "$base/" 2>"$work/curl")
  label="$method ${target:0:70}"
  problems=()
  [[ $got == "$status" ]] || problems+=("status $got, want $status")
  if [[ -n $expected ]] && ! grep -qF -- "$expected" "$work/body"; then problems+=("no '$expected'"); fi
  if [[ -n $forbidden ]] && grep -qF -- "$forbidden" "$work/body"; then problems+=("'$forbidden' in the answer"); fi
  for header in 'Content-Security-Policy: default-src' 'Referrer-Policy: no-referrer' \
                'X-Content-Type-Options: nosniff' 'Cache-Control: '; do
    grep -qi "^$header" "$work/head" || problems+=("no $header")
  done
  if grep -qi '^Set-Cookie' "$work/head"; then problems+=("a cookie"); fi
  # curl -I writes the headers where the body would go: a body would follow them.
  if [[ $method == HEAD ]] && grep -q 'DOCTYPE' "$work/body"; then problems+=("HEAD with a body"); fi
  if ((${#problems[@]})); then
    echo "FAILED $label: ${problems[*]}"
    failed=1
  else
    echo "ok $label -> $got"
  fi
done

# The page is not cached, the static files are; the answers say nothing of the query.
curl -sS -D - -o /dev/null "$base$page?date_time=19860121" | grep -qi '^Cache-Control: no-store' ||
  { echo "FAILED: the page may be cached"; failed=1; }
curl -sS -D - -o /dev/null "$base/quillora/future.css" | grep -qi '^Cache-Control: public' ||
  { echo "FAILED: the stylesheet is not cacheable"; failed=1; }
# Nothing of the queries was written out: a birth date is personal data.
if grep -q 'date_time\|19860121' "$work/out" "$work/err"; then
  echo "FAILED: the server logged a query"; cat "$work/out" "$work/err"; failed=1
fi
kill -TERM "$pid"
wait "$pid"
code=$?
[[ $code == 0 ]] || { echo "FAILED: exit status $code after SIGTERM"; failed=1; }
echo "after SIGTERM: exit $code"
exit $failed
