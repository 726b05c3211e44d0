#!/usr/bin/env bash
# The program's accessibility tree read with pyatspi in a private session
# (its own X server, session bus and accessibility bus).
# Usage: tree_test.sh QUILLORA QUILLORA_HEADLESS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../x11/lib.sh"
source "$here/session.sh"
need_a11y_tools faketime
work=$(mktemp -d)
start_x
trap 'stop_x; rm -rf "$work"' EXIT
# What the result page reads for a birth on 1990-06-15, second by second.
expected_pages "$2" 19900615 '2024-03-01 10:00:00' 120 >"$work/expected"
private_session "$work"
dbus-run-session -- /usr/bin/python3 "$here/tree_check.py" "$1" "$work/expected" 2>"$work/stderr"
status=$?
grep -v 'fd limit\|Activating service\|Successfully activated\|SpiRegistry daemon' "$work/stderr" >&2
exit $status
