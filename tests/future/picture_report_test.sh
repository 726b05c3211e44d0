#!/usr/bin/env bash
# The weeks picture and the time line against the desktop's own report: for a
# table of births and of one instant's wall clocks in several zones, the
# picture's lived weeks are the report's 周 count at that clock, and every
# milestone the time line puts behind the present is one the report first
# showed at that second. Usage: picture_report_test.sh QUILLORA-FUTURE QUILLORA-HEADLESS
set -uo pipefail
server=$1
headless=$2
failed=0
checked=0

source "$(dirname "$0")/report_lib.sh"

births=(19860121 19960229 20000101 19991231 20240226 19240301 19570101)
# 2024-03-01 10:00:00 UTC on the clocks of Shanghai, Berlin, New York, Kiritimati, Pago Pago, Kolkata.
clocks=("2024-03-01 18:00:00" "2024-03-01 11:00:00" "2024-03-01 05:00:00" "2024-03-02 00:00:00"
        "2024-02-29 23:00:00" "2024-03-01 15:30:00")
for birth in "${births[@]}"; do
  for clock in "${clocks[@]}"; do
    page=$("$server" --render "date_time=$birth" --now "$clock") || { echo "FAILED render $birth $clock"; failed=1; continue; }
    report=$(report_at "$birth" "$clock")
    lived=$(grep -o '你已经活了 [0-9,]* 周' <<<"$page" | grep -o '[0-9,]*' | tr -d ,)
    weeks=$(count_in "$report" 周)
    checked=$((checked + 1))
    if [[ -z $lived || $lived != "$weeks" ]]; then
      echo "FAILED $birth at $clock: the picture has ${lived:-no} weeks lived, the report $weeks"
      failed=1
    fi
    now=$(grep -o '<li class="now"><span class="what">此刻</span> <time datetime="[^"]*"' <<<"$page" | grep -o '[0-9T:-]\{19\}')
    if [[ ${now/T/ } != "$clock" ]]; then
      echo "FAILED $birth at $clock: the time line's now is $now"
      failed=1
    fi
  done
  # Past milestones on the line, once per birth (they do not depend on the clock).
  page=$("$server" --render "date_time=$birth" --now "${clocks[0]}")
  while read -r count unit iso; do
    [[ -n $count ]] || continue
    t=${iso/T/ }
    at_t=$(count_in "$(report_at "$birth" "$t")" "$unit")
    at_before=$(count_in "$(report_at "$birth" "$(second_before "$t")")" "$unit")
    checked=$((checked + 1))
    if [[ $at_t != "$count" ]] || ((at_before >= count)); then
      echo "FAILED $birth: the line puts $count $unit at $t; the report shows $at_t then, $at_before a second before"
      failed=1
    fi
  done < <(grep -o '<li class="past"><span class="what">[0-9]* [^<]*</span> <span class="tag">已过</span> <time datetime="[^"]*"' <<<"$page" |
             sed -E 's/.*"what">([0-9]+) ([^<]+)<.*datetime="([^"]+)"/\1 \2 \3/')
done
echo "$checked checked against the report"
exit $failed
