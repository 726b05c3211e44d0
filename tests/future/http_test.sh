#!/usr/bin/env bash
# The bad inputs through real HTTP: quillora-future on a free loopback port,
# driven by curl. Each row: a request target, the status, a piece of the
# expected answer, and a piece that must never appear (the query's markup).
# Usage: http_test.sh QUILLORA-FUTURE
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
server=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

"$server" --listen 127.0.0.1:0 >"$work/out" 2>"$work/err" &
pid=$!
wait_for_line 20 "$work/out" 'listening on'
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
  "BREW|$page|405||"
  "GET|$page?date_time=$(printf '1%.0s' $(seq 9000))|414||"
  # A hand-typed second "?" belongs to the value: the page says what is wrong with it.
  "GET|$page?date_time=1986?0121|200|日期里有数字以外的字符|"
  # Invisible characters the code page 936 conversion would drop: shown, and refused.
  "GET|$page?date_time=%EF%BB%BF19860121|200|<code id=\"input-echo\">[U+FEFF]19860121</code>|id=\"next-birthday\""
  "GET|$page?date_time=1986%E2%80%8B0121|200|[U+200B]|id=\"next-birthday\""
  "GET|$page?date_time=%E2%80%AE19860121|200|[U+202E]|id=\"next-birthday\""
  "GET|$page?date_time=19860121%EF%B8%8F|200|id=\"error\"|id=\"next-birthday\""
  "GET|$page?date_time=1986%C2%AD0121|200|[U+00AD]|id=\"next-birthday\""
  "GET|/favicon.ico|200||"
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

# Requests as bytes, for what curl would never send: each row is a name, the
# bytes (printf %b escapes; the last request asks to close), the status codes
# of the answers in order, a piece the answers must hold and one they must not.
port=${base##*:}
raw() {  # raw BYTES: prints what the server answered on one connection
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf '%b' "$1" >&3
  timeout 5 cat <&3
  exec 3<&-
}
H='Host: a\r\n'
get="GET $page?date_time=19860121 HTTP/1.1\r\n"
css="GET /quillora/future.css HTTP/1.1\r\n${H}Connection: close\r\n\r\n"
many_headers=$(for i in $(seq 1000); do printf 'X-%d: 1\\r\\n' "$i"; done)
long_header="X-Long: $(printf 'a%.0s' $(seq 20000))\r\n"
raw_rows=(
  "two pipelined requests, answered in order|${get}${H}\r\n${css}|200 200|text/css|"
  "a body of Content-Length is read, not taken for a request|POST $page HTTP/1.1\r\n${H}Content-Length: 5\r\n\r\nGET /${css}|405 200|text/css|"
  "Content-Length not a number|${get}${H}Content-Length: abc\r\n\r\n${css}|400||text/css"
  "two Content-Lengths|${get}${H}Content-Length: 0\r\nContent-Length: 0\r\n\r\n${css}|400||text/css"
  "a space before the colon|${get}${H}Content-Length : 5\r\n\r\nHELLO${css}|400||text/css"
  "a list of lengths|${get}${H}Content-Length: 0, 0\r\n\r\n${css}|400||text/css"
  "chunked, whose end is not read here|${get}${H}Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n${css}|411||text/css"
  "no Host|${get}Connection: close\r\n\r\n|400||next-birthday"
  "two Hosts|${get}${H}${H}Connection: close\r\n\r\n|400||next-birthday"
  "a folded header line|${get}${H}X-A: 1\r\n 2\r\nConnection: close\r\n\r\n|400||next-birthday"
  "a bare LF ends no line|GET $page HTTP/1.1\n${H}\n\n|400||"
  "a thousand headers|${get}${H}${many_headers}\r\n|431||next-birthday"
  "20 KB of headers|${get}${H}${long_header}\r\n|431||next-birthday"
  "HTTP/2.0 in the request line|GET $page HTTP/2.0\r\n${H}\r\n|505||"
  "a body too large to read|POST $page HTTP/1.1\r\n${H}Content-Length: 100000\r\n\r\n|413||"
  "Range on the script is ignored, not cut|GET /quillora/future.js HTTP/1.1\r\n${H}Range: bytes=0-9\r\nConnection: close\r\n\r\n|200|use strict|Content-Range"
  "an unreadable Range on the page is ignored|${get}${H}Range: bytes=abc\r\nConnection: close\r\n\r\n|200|next-birthday|Content-Range"
  "HTTP/1.0 without Host|GET $page?date_time=19860121 HTTP/1.0\r\n\r\n|200|next-birthday|"
  "the absolute form's host ends at a ?, whose path is /|GET http://a?x=$page HTTP/1.1\r\n${H}Connection: close\r\n\r\n|404||next-birthday"
  "the absolute form with the page's path|GET http://a$page?date_time=19860121 HTTP/1.1\r\n${H}Connection: close\r\n\r\n|200|next-birthday|"
)
for row in "${raw_rows[@]}"; do
  IFS='|' read -r name bytes statuses expected forbidden <<<"$row"
  raw "$bytes" >"$work/raw" 2>/dev/null
  got=$(grep -a -o '^HTTP/1\.1 [0-9]*' "$work/raw" | awk '{print $2}' | paste -sd' ')
  problems=()
  [[ $got == "$statuses" ]] || problems+=("answers '$got', want '$statuses'")
  if [[ -n $expected ]] && ! grep -aqF -- "$expected" "$work/raw"; then problems+=("no '$expected'"); fi
  if [[ -n $forbidden ]] && grep -aqF -- "$forbidden" "$work/raw"; then problems+=("'$forbidden' in the answers"); fi
  if grep -aq '^HTTP/1\.1 [0-9]' "$work/raw" && ! grep -aqi '^Content-Security-Policy: default-src' "$work/raw"; then
    problems+=("an answer without its safety headers")
  fi
  if ((${#problems[@]})); then
    echo "FAILED $name: ${problems[*]}"
    failed=1
  else
    echo "ok $name -> $got"
  fi
done
# The script's whole length came back, not the ten bytes asked for.
js_length=$(curl -sS -o /dev/null -w '%{size_download}' "$base/quillora/future.js")
raw "GET /quillora/future.js HTTP/1.1\r\n${H}Range: bytes=0-9\r\nConnection: close\r\n\r\n" >"$work/raw" 2>/dev/null
grep -aqi "^Content-Length: $js_length" "$work/raw" || { echo "FAILED: a Range request got part of the script"; failed=1; }

# The page is not cached, the static files are; the answers say nothing of the query.
# The headers go to a file first: grep -q ending a pipe early would fail curl.
curl -sS -D "$work/page-head" -o /dev/null "$base$page?date_time=19860121"
grep -qi '^Cache-Control: no-store' "$work/page-head" || { echo "FAILED: the page may be cached"; failed=1; }
curl -sS -D "$work/css-head" -o /dev/null "$base/quillora/future.css"
grep -qi '^Cache-Control: public' "$work/css-head" || { echo "FAILED: the stylesheet is not cacheable"; failed=1; }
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
