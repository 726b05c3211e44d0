#!/usr/bin/env bash
# The calendar file behind the page's link, read back by python3-icalendar:
# for a table of births and zones, every event falls on the second of the
# page's moment in that zone, with its alarm and stable UID; a hostile query
# gets the page's refusal. Usage: calendar_test.sh QUILLORA-FUTURE
set -uo pipefail
server=$1
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
if ! "$python" -c 'import icalendar' 2>/dev/null; then
  # Reported as skipped, as the other web tests are where their tools are missing.
  echo "skipped: python3-icalendar is missing (scripts/deps.sh web installs it)"
  exit 77
fi
work=$(mktemp -d /tmp/quillora-calendar.XXXXXX)
"$server" --listen 127.0.0.1:0 --time-zone Asia/Shanghai >"$work/log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  grep -q 'listening on' "$work/log" && break
  sleep 0.1
done
base=$(grep -o 'http://[^ ]*/quillora/' "$work/log" | head -1)
[[ -n $base ]] || { echo "FAILED: the server did not start"; cat "$work/log"; exit 1; }
failed=0

# Births: ordinary, 29 February, New Year's Eve, a leap-month lunar birth, a
# week old, a century ago. Zones: east and west of UTC, half hours, the
# widest offsets, summer time turning in spring and autumn.
births=(19860121 19960229 19991231 20200523 20261206 19260701)
zones=(Asia/Shanghai Europe/Berlin America/New_York Asia/Kolkata Pacific/Kiritimati Pacific/Pago_Pago Australia/Lord_Howe)
now=2026-12-13T10:00:00
for birth in "${births[@]}"; do
  for zone in "${zones[@]}"; do
    query="date_time=$birth&now=$now"
    curl -sS -o "$work/page.html" "${base}future.php?$query" || { echo "FAILED page $birth"; failed=1; continue; }
    curl -sS -D "$work/headers" -o "$work/file.ics" "${base}future.ics?$query&tz=${zone//\//%2F}" ||
      { echo "FAILED file $birth $zone"; failed=1; continue; }
    "$python" "$here/calendar_check.py" "$zone" "$work/page.html" "$work/file.ics" "$work/headers" >"$work/out" ||
      failed=1
    grep FAILED "$work/out"
  done
done

# Importing the file again a day later adds nothing: an event still ahead keeps its UID and second.
uids() { grep -A2 '^UID:' "$1" | grep -E '^(UID|DTSTART)' | paste - - | sort; }
curl -sS -o "$work/a.ics" "${base}future.ics?date_time=19860121&now=2026-12-13T10:00:00&tz=Europe%2FBerlin"
curl -sS -o "$work/b.ics" "${base}future.ics?date_time=19860121&now=2026-12-14T10:00:00&tz=Europe%2FBerlin"
common=$(comm -12 <(uids "$work/a.ics") <(uids "$work/b.ics") | wc -l)
if ((common < 15)); then
  echo "FAILED: only $common events the same in two downloads a day apart"
  failed=1
fi

# Hostile queries: the page's refusal for the date; a zone no one has is
# never written back, the server's zone counts instead.
hostile='date_time=%3Cscript%3Ealert(1)%3C%2Fscript%3E'
curl -sS -D "$work/h" -o "$work/r" "${base}future.ics?$hostile"
if ! grep -qi '^content-type: text/html' "$work/h" || ! grep -q 'id="error"' "$work/r" ||
   grep -q '<script>alert' "$work/r" || grep -qi 'content-disposition' "$work/h"; then
  echo "FAILED: a hostile date did not get the page's refusal"
  failed=1
fi
curl -sS -o "$work/z.ics" "${base}future.ics?date_time=19860121&tz=%3Cscript%3E%22Etc%2FX"
curl -sS -o "$work/s.ics" "${base}future.ics?date_time=19860121&tz=Asia%2FShanghai"
if grep -q '<script\|Etc/X' "$work/z.ics" || ! diff -q <(grep DTSTART "$work/z.ics") <(grep DTSTART "$work/s.ics") >/dev/null; then
  echo "FAILED: an unknown zone was written back or not replaced by the server's"
  failed=1
fi
# A method other than GET or HEAD is refused as the page refuses it.
status=$(curl -sS -o /dev/null -w '%{http_code}' -X POST "${base}future.ics?date_time=19860121")
[[ $status == 405 ]] || { echo "FAILED: POST got $status"; failed=1; }

((failed)) && exit 1
echo "calendar file: ${#births[@]} births x ${#zones[@]} zones checked"
