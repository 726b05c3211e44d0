#!/usr/bin/env bash
# The "未来" button end to end, through the real programs: quillora-future behind
# nginx (the shipped site file, TLS with a self-signed certificate for the
# program's host, on 127.0.0.1); a desktop program in a private X server,
# driven as a person would: the Linux program, or the Windows one under Wine,
# whose ShellExecute goes through winebrowser to the same xdg-open. xdg-open
# hands the address to $BROWSER, our browser.sh, which opens it in headless
# chromium mapped to that nginx. The screenshots are read back by OCR.
# Usage: future_e2e_test.sh linux|windows PROGRAM QUILLORA_HEADLESS QUILLORA_FUTURE HOST SHOTS_DIR [WHY_NOT]
# Exits 77 (skipped) with the reason when a program it needs is not installed or built.
set -uo pipefail
kind=$1
host=$5
shots=$6
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/x11/lib.sh"
source "$here/lib.sh"
[[ -z ${7:-} ]] || skip "$7"
[[ -f $2 ]] || skip "$2 was not built"
program=$(realpath "$2")
headless=$(realpath "$3")
server=$(realpath "$4")
command -v nginx >/dev/null || skip "nginx is not installed (scripts/deps.sh web)"
[[ -x /usr/bin/chromium ]] || skip "chromium is not installed (scripts/deps.sh web)"
[[ -d $root/tests/browser/node_modules/playwright-core ]] || skip "npm packages missing (bash tests/browser/install.sh)"
[[ $kind == linux ]] || command -v wine >/dev/null || skip "wine is not installed (scripts/deps.sh windows)"
mkdir -p "$shots"
work=$(mktemp -d)
SERVER_PID="" NGINX_PID="" XVFB_PID=""
cleanup() {
  [[ $kind == windows ]] && WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
  [[ -n $NGINX_PID ]] && kill "$NGINX_PID" 2>/dev/null
  [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null
  [[ -n $XVFB_PID ]] && stop_x
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
date=19860121
tag=future-e2e-$kind

# The page's server and nginx in front of it.
server_port=$(free_port)
start_server "$server" "$server_port" "$work/server.log" || { cat "$work/server.log"; skip_reason=1; }
check "quillora-future says where it listens" test -z "${skip_reason:-}"
spki=$(make_cert "$host" "$work")
check "a test certificate for $host" test -n "$spki"
https_port=$(free_port)
http_port=$(free_port)
while [[ $http_port == "$https_port" ]]; do http_port=$(free_port); done
check "nginx starts from the shipped site file" \
  start_nginx "$root/packaging/future/nginx-quillora-future.conf" "$work" "$host" "$https_port" "$http_port" "$server_port"

# The desktop program as a person uses it, with nothing of a desktop
# environment: xdg-open then asks the x-scheme-handler registry first, which
# would start a visible chromium (chromium.desktop claims https), and only then
# $BROWSER. Empty XDG directories leave it $BROWSER.
start_x
mkdir -p "$work/xdg" "$work/browser"
: >"$work/browser/urls.txt"
browser_env=(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID
  XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS="$work/xdg" XDG_CONFIG_HOME="$work/xdg" XDG_CONFIG_DIRS="$work/xdg"
  BROWSER="$here/browser.sh" E2E_OUT="$work/browser" E2E_SPKI="$spki"
  E2E_HOST_RULES="MAP $host:443 127.0.0.1:$https_port")
if [[ $kind == linux ]]; then
  "${browser_env[@]}" "$program" >"$work/program.log" 2>&1 &
else
  # One new prefix, with the stock GUI font drawing Chinese.
  wine_environment "$work/prefix"
  make_wine_prefix "$WINEPREFIX"
  printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\n"MS Shell Dlg"="Noto Sans CJK SC"\n"MS Shell Dlg 2"="Noto Sans CJK SC"\n"Tahoma"="Noto Sans CJK SC"\n' >"$work/fonts.reg"
  wine regedit "$work/fonts.reg" >/dev/null 2>&1
  wineserver -w
  "${browser_env[@]}" wine "$program" >"$work/program.log" 2>&1 &
fi
pid=$!
win=$(wait_for_window '^Quillora$' 60) || { echo "not ok - the window never appeared"; exit 1; }
wait_until 30 "the entry page is drawn" entry_page_shown "$win" "$work/entry.png"
# ok_box WHAT: the program's message box opened; Enter closes it.
ok_box() {
  local box
  box=$(wait_for_window '^Quillora.+' 10)
  check "$1 opens its message box" test -n "$box"
  poll 10 window_drawn "$box" "$shots/$tag-message-box.png"
  import -window root "$shots/$tag-message-box.png"
  xdotool key --window "$box" Return 2>/dev/null || xdotool key Return
  wait_until 5 "Enter closes the message box of $1" no_window '^Quillora.+'
}
xdotool mousemove --window "$win" 200 340 click 1
wait_until 10 "a click on the hint hides it" hint_gone "$win" "$work/hint-gone.png"
xdotool type --delay 80 "$date"
xdotool mousemove --window "$win" 397 416 click 1
ok_box "开始计算"
wait_until 30 "the result page is drawn" result_page_shown "$win" "$shots/$tag-result.png"
xdotool mousemove --window "$win" 168 600 click 1
ok_box "未来"
poll 90 test -f "$work/browser/browse.rc"
check "the browser ran and finished" eq "$(cat "$work/browser/browse.rc" 2>/dev/null)" 0
[[ -f $work/browser/browse.rc && $(cat "$work/browser/browse.rc") == 0 ]] || cat "$work/browser/browse.log"
check "xdg-open handed \$BROWSER the page's address" \
  eq "$(cat "$work/browser/urls.txt")" "https://$host/quillora/future.php?date_time=$date"
xdotool mousemove --window "$win" 700 450 click 1
poll 5 window_focused "$win"
escape_ends_program "$pid" "the program ends"

facts=$work/browser/page.json
fact() { node -e 'const f = require(process.argv[1]); const v = process.argv[2].split(".").reduce((o, k) => o == null ? o : o[k], f); console.log(v == null ? "" : v);' "$facts" "$1"; }
check "chromium reached the page: status 200" eq "$(fact status)" 200
check "through TLS with the test certificate for $host" eq "$(fact certificate.subject)" "$host"
check "the address stayed the program's" eq "$(fact url)" "https://$host/quillora/future.php?date_time=$date"
check "Referrer-Policy: no-referrer" eq "$(fact headers.referrer-policy)" "no-referrer"
check "a Content-Security-Policy" test -n "$(fact headers.content-security-policy)"
check "nginx adds HSTS" test -n "$(fact headers.strict-transport-security)"
check "nginx compresses (gzip), not the server (brotli)" eq "$(fact headers.content-encoding)" gzip
check "nginx's access log has the request" grep -q 'GET /quillora/future.php ' "$work/quillora-future.access.log"
check "... but not its query" test -z "$(grep -e 'date_time' -e "$date" "$work"/*.log)"

# What the page says: the birth date, the next birthday, the milestones.
check "the birth moment is 21 January 1986" grep -q '^1986-01-21T' <<<"$(fact first.birthTime.datetime)"
next=$(fact first.nextBirthdayTime.datetime)
this_year=$(date +%Y)
check "the next birthday is a 21 January of this year or the next" \
  grep -qE "^($this_year|$((this_year + 1)))-01-21T" <<<"$next"
check "... not yet past" test "$(date -d "${next/T/ }" +%s)" -gt "$(($(date +%s) - 86400))"

cp "$work/browser/page-1.png" "$shots/$tag-1.png"
cp "$work/browser/page-2.png" "$shots/$tag-2.png"
squeeze() { tr -d ' \t\n'; }
birth_text=$(fact first.birthTime.text | squeeze)
next_text=$(fact first.nextBirthdayTime.text | squeeze)
read1=$(ocr_page "$work/browser/page-1.png" 1280x1000+0+0 contains_all "$birth_text" "$next_text")
check "OCR reads the birth date '$birth_text'" contains "$read1" "$birth_text"
check "OCR reads the next birthday '$next_text'" contains "$read1" "$next_text"
grep -qF "$next_text" <<<"$read1" && grep -qF "$birth_text" <<<"$read1" || echo "    OCR read: $read1"

# The nearest milestone of days: on the page, read back by OCR, and confirmed
# by the desktop's own report at its second and not one second before.
milestone=$(node -e 'const f = require(process.argv[1]); const m = f.first.milestones.find((m) => m.unit === "天");
  if (m) console.log([m.count, m.unit, m.datetime, m.text, m.box.x, m.box.y, m.box.width, m.box.height].join("\t"));' "$facts")
IFS=$'\t' read -r count unit at at_text mx my mw mh <<<"$milestone"
check "the page shows a milestone of days" test -n "$count"
read_m=$(ocr_page "$work/browser/page-1.png" "$(printf '%.0fx%.0f+0+%.0f' 1280 $((${mh%.*} + 16)) $((${my%.*} - 8)))" \
  contains_all "$(squeeze <<<"$at_text")" "$count$unit")
check "OCR reads the milestone's date '$(squeeze <<<"$at_text")'" contains "$read_m" "$(squeeze <<<"$at_text")"
check "OCR reads the milestone '$count$unit'" contains "$read_m" "$count$unit"
grep -qF "$count$unit" <<<"$read_m" || echo "    OCR read: $read_m"
report_at() {  # the desktop report's days at the wall-clock moment $1
  printf 'type %s\nclick 计算按钮\nok\nget 标签6 text\n' "$date" | "$headless" --now "$1" |
    grep -o '[0-9]* 天' | head -n 1
}
at=${at/T/ }
check "the desktop's report shows $count $unit at $at" eq "$(report_at "$at")" "$count $unit"
before=$(date -d "$at 1 second ago" '+%Y-%m-%d %H:%M:%S')
check "... and not one second earlier ($before)" differs "$(report_at "$before")" "$count $unit"

# The countdown moves between the two screenshots, 1.5 s apart, in one browser.
c1=$(fact first.milestoneCountdown)
c2=$(fact second.milestoneCountdown)
check "the countdown's text changed ($c1 -> $c2)" differs "$c2" "$c1"
read -r bx by bw bh < <(node -e 'const b = require(process.argv[1]).first.milestoneCountdownBox;
  console.log([b.x, b.y, b.width, b.height].map((v) => Math.round(v)).join(" "));' "$facts")
crop="$((bw + 16))x$((bh + 8))+$((bx > 8 ? bx - 8 : 0))+$((by > 4 ? by - 4 : 0))"
# Each picture shows its facts' countdown: pixel for pixel the page drawing that
# text under a stopped clock. (OCR misreads a digit now and then; the dates
# above are what only a reader can judge.)
same_pixels() {  # same_pixels A B: no pixel differs within the countdown's box
  test "$(compare -metric AE -extract "$crop" "$1" "$2" null: 2>&1)" = 0
}
check "the first picture shows the countdown '$c1'" same_pixels "$work/browser/page-1.png" "$work/browser/page-1-again.png"
check "the second picture shows the countdown '$c2'" same_pixels "$work/browser/page-2.png" "$work/browser/page-2-again.png"
check "the two screenshots differ where the countdown is" \
  test "$(compare -metric AE -extract "$crop" "$work/browser/page-1.png" "$work/browser/page-2.png" null: 2>&1)" -gt 0

finish
