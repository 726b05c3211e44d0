#!/usr/bin/env bash
# The shipped systemd unit: systemd-analyze accepts it, and its sandbox scores
# below 2.5 in systemd-analyze security (0 is locked down, 10 wide open).
# verify wants the program of ExecStart= to exist: a copy of the unit points
# at the one this build made.
# Usage: systemd_unit_test.sh UNIT QUILLORA_FUTURE
set -uo pipefail
source "$(dirname "$0")/../x11/lib.sh"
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
echo "$FAILURES failed"
exit $((FAILURES > 0))
