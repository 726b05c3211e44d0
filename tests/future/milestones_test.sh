#!/usr/bin/env bash
# Every moment the page promises, checked against the desktop's own report:
# for each milestone the headless program shows the number at that second and
# not one second earlier; at the next birthday's second the age line turns
# whole. Usage: milestones_test.sh QUILLORA-FUTURE QUILLORA-HEADLESS
set -uo pipefail
server=$1
headless=$2
present="2024-03-01 10:00:00"
# An ordinary birth, 29 February, 1 January, 31 December, a few days ago, a century ago.
births=(19860121 19960229 20000101 19991231 20240226 19240301)
units=(年 月 周 天 小时 分钟 秒)
failed=0
checked=0

source "$(dirname "$0")/report_lib.sh"

for birth in "${births[@]}"; do
  page=$("$server" --render "date_time=$birth" --now "$present") || { echo "FAILED render $birth"; failed=1; continue; }
  mapfile -t moments < <(grep -o 'datetime="[^"]*" data-count="[0-9]*" data-unit="[^"]*"' <<<"$page" |
    sed -E 's/datetime="([^"]*)" data-count="([0-9]*)" data-unit="([^"]*)"/\1 \2 \3/')
  # Every report line has at least its next round number within reach.
  # Read from a string, not a pipe: grep -q ends the pipe at its first
  # match, and under pipefail the writer's broken pipe would fail the check.
  listed=$(printf '%s\n' "${moments[@]}")
  for unit in "${units[@]}"; do
    if ! grep -q " $unit\$" <<<"$listed"; then
      echo "FAILED $birth: no milestone for $unit"
      failed=1
    fi
  done
  for m in "${moments[@]}"; do
    read -r iso count unit <<<"$m"
    t="${iso/T/ }"
    before=$(second_before "$t")
    at_t=$(count_in "$(report_at "$birth" "$t")" "$unit")
    at_before=$(count_in "$(report_at "$birth" "$before")" "$unit")
    checked=$((checked + 1))
    if [[ "$at_t" != "$count" || "$at_before" == "$count" || -z "$at_before" ]] ||
       ((at_before >= count)); then
      echo "FAILED $birth: $count $unit promised at $t; report shows $at_t then, $at_before at $before"
      failed=1
    fi
  done
  # The next birthday: the age line is the whole age at its second. The line
  # turns whole already at 00:00:00 (it truncates the one second still to go
  # toward zero), so "before" is two seconds earlier, still short of it.
  birthday=$(sed -n '/id="next-birthday"/,/<\/section>/p' <<<"$page" | grep -o 'datetime="[^"]*"' | head -1)
  birthday=${birthday#datetime=\"}
  birthday=${birthday%\"}
  age=$(sed -n '/id="next-birthday"/,/<\/section>/p' <<<"$page" | grep -o '你满 [0-9]* 岁' | grep -o '[0-9]*')
  t="${birthday/T/ }"
  line_at=$(age_in "$(report_at "$birth" "$t")")
  line_before=$(age_in "$(report_at "$birth" "$(second_before "$(second_before "$t")")")")
  checked=$((checked + 1))
  if [[ "$line_at" != "${age}岁了" || "$line_before" != "$((age - 1)).9999"*"岁了" ]]; then
    echo "FAILED $birth: birthday $t age $age; age line $line_at then, $line_before two seconds before"
    failed=1
  fi
  echo "ok $birth: ${#moments[@]} milestones and the birthday $t"
done
echo "$checked moments checked"
exit $failed
