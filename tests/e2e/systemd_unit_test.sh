#!/usr/bin/env bash
# The shipped systemd unit: systemd-analyze accepts it, and its sandbox scores
# below 2.5 in systemd-analyze security (0 is locked down, 10 wide open).
# verify wants the program of ExecStart= to exist: a copy of the unit points
# at the one this build made.
# Then the server runs under strace while it answers a page, an error page, a
# static file and a refused method, and stops: every system call it made must
# pass the unit's SystemCallFilter=, every socket one of its address families.
# Usage: systemd_unit_test.sh UNIT QUILLORA_FUTURE
set -uo pipefail
source "$(dirname "$0")/../x11/lib.sh"
source "$(dirname "$0")/lib.sh"
command -v systemd-analyze >/dev/null || { echo "skipped: systemd-analyze is missing (scripts/deps.sh web)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unit=$work/$(basename "$1")
sed "s#^ExecStart=/usr/bin/quillora-future #ExecStart=$(realpath "$2") #" "$1" >"$unit"
check "the copy runs this build's program" grep -q "^ExecStart=$(realpath "$2") --listen 127.0.0.1:8080$" "$unit"
systemd-analyze verify "$unit" >"$work/verify.txt" 2>&1
check "systemd-analyze verify accepts the unit" eq "$?$(cat "$work/verify.txt")" 0
check "it runs as a dynamic user" grep -qx 'DynamicUser=yes' "$unit"
systemd-analyze security --offline=true "$unit" >"$work/security.txt" 2>&1
score=$(sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p' "$work/security.txt")
echo "    exposure: $score"
check "exposure below 2.5" awk -v s="$score" 'BEGIN { exit !(s != "" && s < 2.5) }'
[[ -n $score ]] || cat "$work/security.txt"

# The calls a set of systemd-analyze syscall-filter names, nested sets expanded.
expand_set() {  # expand_set @SET...
  local name
  for name in $(systemd-analyze syscall-filter "$@" | sed -n 's/^    \([@a-z0-9_-]*\)$/\1/p'); do
    if [[ $name == @* ]]; then expand_set "$name"; else echo "$name"; fi
  done
}
if command -v strace >/dev/null && command -v curl >/dev/null; then
  filters=$(sed -n 's/^SystemCallFilter=//p' "$unit")
  allow=$(grep -v '^~' <<<"$filters")
  deny=$(sed -n 's/^~//p' <<<"$filters")
  # shellcheck disable=SC2086  # the sets are words
  comm -23 <(expand_set $allow | sort -u) <(expand_set $deny | sort -u) >"$work/allowed.txt"
  port=$(free_port)
  strace -f -qq -o "$work/strace.txt" "$(realpath "$2")" --listen "127.0.0.1:$port" >"$work/server.log" 2>&1 &
  tracer=$!
  wait_for_port "$port" 20
  for target in "future.php?date_time=19860121" "future.php?date_time=19990230" "future.css" "clock.png"; do
    curl -s -o /dev/null -H 'Accept-Encoding: gzip, br' "http://127.0.0.1:$port/quillora/$target"
  done
  curl -s -o /dev/null -X POST "http://127.0.0.1:$port/quillora/future.php"
  kill -TERM "$(pgrep -P "$tracer" -x quillora-future || echo "$tracer")"
  wait "$tracer"
  sed -E 's/^[0-9]+ +//; s/^<\.\.\. ([a-z0-9_]+) resumed>.*/\1/; s/^([a-z0-9_]+)\(.*/\1/' "$work/strace.txt" |
    grep -E '^[a-z0-9_]+$' | sort -u >"$work/used.txt"
  check "the server was traced answering" test "$(wc -l <"$work/used.txt")" -gt 10
  check "every system call it made passes SystemCallFilter=" eq "$(comm -23 "$work/used.txt" "$work/allowed.txt" | tr '\n' ' ')" ""
  families=$(grep -o 'socket(AF_[A-Z0-9]*' "$work/strace.txt" | sed 's/socket(//' | sort -u | tr '\n' ' ')
  check "its sockets ($families) are in RestrictAddressFamilies=" \
    test -z "$(comm -23 <(tr ' ' '\n' <<<"$families" | grep . | sort -u) \
      <(sed -n 's/^RestrictAddressFamilies=//p' "$unit" | tr ' ' '\n' | sort -u))"
else
  echo "skipped - the traced run (strace and curl needed)"
fi
echo "$FAILURES failed"
exit $((FAILURES > 0))
