#!/usr/bin/env bash
# How the program starts with and without a screen reader: with no session
# bus it does nothing (no process, no module, no thread); with one it waits
# for the session to ask for accessibility, and is found within a second
# when a reader comes later.
# Usage: start_test.sh QUILLORA
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../x11/lib.sh"
source "$here/session.sh"
need_a11y_tools strace
work=$(mktemp -d)
start_x
trap 'stop_x; rm -rf "$work"' EXIT
private_session "$work"

# No session bus: the window comes, and the program starts no process,
# connects to nothing and maps no accessibility code.
strace -f -qq -e trace=execve,connect -o "$work/trace" "$1" &
pid=$!
wait_for_window '^Quillora$' 20 >/dev/null
check "no session bus: the window appears" test -n "$(wait_for_window '^Quillora$' 1)"
quillora=$(pgrep -P "$pid" -x quillora || echo "$pid")
# FLTK 1.4 links libdbus itself, probes for a Wayland compositor and draws
# text with Pango, whose font set-up thread it starts: the toolkit's, not counted.
if [[ $(ldd "$1") =~ libfltk\.so\.1\.[4-9] ]]; then
  ours='/a11y-(status|atk)\.so|libatk' toolkit_connect='wayland-'
else
  ours='/a11y-(status|atk)\.so|libdbus-1|libatk' toolkit_connect='^$'
fi
check "no session bus: no accessibility module or D-Bus library mapped (but the toolkit's own)" \
  test -z "$(grep -E "$ours" "/proc/$quillora/maps")"
check "no session bus: one thread (but the toolkit's own)" \
  eq "$(grep -cvxF '[pango] fontcon' < <(cat /proc/"$quillora"/task/*/comm))" 1
kill "$quillora"
wait "$pid" 2>/dev/null
check "no session bus: no process started (the only execve is the program's own)" \
  eq "$(grep -c 'execve(' "$work/trace")" 1
check "no session bus: no socket other than the X server's" \
  test -z "$(grep 'connect(' "$work/trace" | grep -v 'X11-unix' | grep -Ev "$toolkit_connect")"

# A session bus address that is broken or would launch a bus: the program
# starts as with none.
for address in 'unix:path=/nonexistent/bus' 'autolaunch:'; do
  DBUS_SESSION_BUS_ADDRESS=$address strace -f -qq -e trace=execve -o "$work/trace" "$1" &
  pid=$!
  check "session bus '$address': the window appears" test -n "$(wait_for_window '^Quillora$' 20)"
  kill "$(pgrep -P "$pid" -x quillora || echo "$pid")"
  wait "$pid" 2>/dev/null
  check "session bus '$address': no process started" eq "$(grep -c 'execve(' "$work/trace")" 1
  poll 10 no_window '^Quillora$'
done

dbus-run-session -- /usr/bin/python3 "$here/start_check.py" "$1" 2>"$work/stderr" || FAILURES=$((FAILURES + 1))
grep -v 'fd limit\|Activating service\|Successfully activated\|SpiRegistry daemon' "$work/stderr" >&2
exit $((FAILURES > 0))
