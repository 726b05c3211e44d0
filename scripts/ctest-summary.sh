#!/usr/bin/env bash
# What one ctest run says in its own log (Testing/Temporary/LastTest.log,
# which holds every try of a test run under --repeat until-pass): the ten
# slowest tests, and every test that failed a try and then passed, which is
# a fault to mend rather than noise ("none" when no test did).
# Usage: scripts/ctest-summary.sh WHAT LOG   (WHAT: "host ctest", "trixie lane ctest"...)
set -uo pipefail
what=${1:?usage: ctest-summary.sh WHAT LOG} log=${2:?usage: ctest-summary.sh WHAT LOG}
if [[ ! -f $log ]]; then
  echo "$what: no log ($log): the tests did not run"
  exit 0
fi
# One line per try: NAME SECONDS RESULT, in the order the tries ended.
tries=$(awk '
  /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); name = $0; next }
  /^Test time = / { time = $4; next }
  /^Test (Passed|Failed)\.$/ && name != "" { print name, time, ($2 == "Passed." ? "passed" : "failed"); name = "" }
  /^Test (Not Run|Skipped)/ && name != "" { print name, time, "skipped"; name = "" }
' "$log")
echo "$what: the ten slowest tests (seconds, every try counted)"
awk '{ total[$1] += $2; n[$1]++ } END { for (t in total) printf "%10.1f  %s%s\n", total[t], t, (n[t] > 1 ? "  (" n[t] " tries)" : "") }' \
  <<<"$tries" | sort -rn | head -n 10
retried=$(awk '$3 == "failed" { failed[$1] = 1 } $3 == "passed" && failed[$1] { print "  " $1 }' <<<"$tries" | sort -u)
if [[ -z $retried ]]; then
  echo "$what: passed only on the second try: none"
else
  echo "$what: passed only on the second try: $(wc -l <<<"$retried")"
  echo "$retried"
fi
