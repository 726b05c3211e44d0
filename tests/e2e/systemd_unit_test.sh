#!/usr/bin/env bash
# The shipped systemd units, as `cmake --install --component future` lays them
# out under a scratch prefix: the service names the program under that
# prefix; systemd-analyze accepts an instance of the service and of its
# socket, and the service's sandbox scores at most 1.5 in systemd-analyze
# security (0 is locked down, 10 wide open).
# Then the server runs under strace while it answers a page, an error page, a
# static file and a refused method, and stops: every system call it made must
# pass the unit's SystemCallFilter=, every socket one of its address families.
# Usage: systemd_unit_test.sh BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/lib.sh"
command -v systemd-analyze >/dev/null || { echo "skipped: systemd-analyze is missing (scripts/deps.sh web)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --component future --prefix "$work/usr" >"$work/install.txt" 2>&1
check "the component installs" eq "$?" 0
units=$work/usr/lib/systemd/system
program=$work/usr/bin/quillora-future
check "ExecStart= runs the program under the install's prefix" \
  grep -qxF "ExecStart=$program --listen 127.0.0.1:%i \$QUILLORA_FUTURE_OPTIONS" "$units/quillora-future@.service"
# An instance of each, as systemctl would name them: quillora-future@8080.
for kind in service socket; do
  cp "$units/quillora-future@.$kind" "$work/quillora-future@8080.$kind"
done
unit=$work/quillora-future@8080.service
# Documentation=man:quillora-future(8) is looked up in the prefix, not by man.
systemd-analyze verify --man=no "$unit" "$work/quillora-future@8080.socket" >"$work/verify.txt" 2>&1
check "systemd-analyze verify accepts the service and its socket" eq "$?$(cat "$work/verify.txt")" 0
check "the manual page it names is installed" test -f "$work/usr/share/man/man8/quillora-future.8.gz"
check "it runs as a dynamic user" grep -qx 'DynamicUser=yes' "$unit"
systemd-analyze security --offline=true "$unit" >"$work/security.txt" 2>&1
score=$(sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p' "$work/security.txt")
echo "    exposure: $score"
check "exposure at most 1.5" awk -v s="$score" 'BEGIN { exit !(s != "" && s <= 1.5) }'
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
  strace -f -qq -o "$work/strace.txt" "$program" --listen "127.0.0.1:$port" >"$work/server.log" 2>&1 &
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
