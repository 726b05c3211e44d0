#!/usr/bin/env bash
# quillora-future's command line: the options, their errors, and --time-zone
# deciding the server's today (the clock frozen by faketime at 20:00 UTC).
# Usage: command_line_test.sh QUILLORA-FUTURE VERSION
set -uo pipefail
server=$1
version=$2
source "$(dirname "$0")/../lib.sh"
status_of() { "$@" >/dev/null 2>&1; echo $?; }

check "--version names the version" test "$("$server" --version)" = "quillora-future $version"
check "--help names every option" bash -c '"$1" --help | grep -q -- "--listen" && "$1" --help | grep -q -- "--time-zone"' _ "$server"
check "an unknown zone is a usage error" test "$(status_of "$server" --time-zone Nowhere/Zone --render date_time=1)" = 2
check "a listen address without a port is a usage error" test "$(status_of "$server" --listen 127.0.0.1)" = 2
check "a port past 65535 is a usage error" test "$(status_of "$server" --listen 127.0.0.1:70000)" = 2
check "an unknown option is a usage error" test "$(status_of "$server" --frobnicate)" = 2
check "--threads 0 is a usage error" test "$(status_of "$server" --threads 0)" = 2
check "--threads past 256 is a usage error" test "$(status_of "$server" --threads 257)" = 2
check "--threads that is no number is a usage error" test "$(status_of "$server" --threads two)" = 2
check "a --now that is no time is a usage error" test "$(status_of "$server" --render date_time=1 --now 2024-02-30)" = 2

# At 2024-03-01 20:00 UTC it is already 2 March 10:00 on Kiritimati (UTC+14)
# but 1 March 12:00 in Los Angeles: 3 March is the day after the server's
# today in the first zone and two days after it in the second.
# faketime preloads itself; a sanitizer build is told to accept that.
render_in() {
  ASAN_OPTIONS=verify_asan_link_order=0 TZ=UTC faketime -f '2024-03-01 20:00:00' \
    "$server" --time-zone "$1" --render "date_time=$2"
}
# accepted PAGE DAY: the page names the birth, DAY's 00:00:01, and no error.
accepted() {
  grep -q "<section id=\"birth\">" <<<"$1" || { echo "    no birth section in '${1:0:200}'"; return 1; }
  grep -q "<time datetime=\"${2}T00:00:01\"" <<<"$1" || { echo "    the birth is not $2"; return 1; }
  ! grep -q 'id="error"' <<<"$1"
}
check "Kiritimati's tomorrow is accepted" accepted "$(render_in Pacific/Kiritimati 20240303)" 2024-03-03
check "Los Angeles's day after tomorrow is in the future" \
  grep -q "这个出生日期还没有到" <<<"$(render_in America/Los_Angeles 20240303)"
check "Los Angeles's tomorrow is accepted" accepted "$(render_in America/Los_Angeles 20240302)" 2024-03-02
finish
