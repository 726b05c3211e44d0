#!/usr/bin/env bash
# Inside a private session bus: the accessibility bus, speech-dispatcher
# writing each utterance to SPOKEN, the program, and Orca started after it.
# Drives the program by keys as a blind user would, and writes a line
# "=== STEP" into SPOKEN before each step.
# Usage: orca_session.sh QUILLORA WORK
program=$1 work=$2
spoken=$work/spoken.txt
source "$(dirname "$0")/../x11/lib.sh"
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 &
# speech-dispatcher outlives the session bus: it ends with this script.
speech-dispatcher -s -t 0 &
speechd=$!
trap 'kill "$speechd" 2>/dev/null; [[ -n ${orca:-} ]] && kill -9 "$orca" 2>/dev/null' EXIT
sleep 1
"$program" &
pid=$!
win=$(LC_ALL=C.UTF-8 wait_for_window '^Quillora$' 20) || { echo "not ok - the window never appeared"; exit 1; }
# Xvfb has no window manager: the window is given the keyboard by hand.
LC_ALL=C.UTF-8 xdotool windowfocus --sync "$win"
step() {  # step NAME: what follows is spoken for this step
  sleep "${pause:-1.5}"
  echo "=== $1" >>"$spoken"
}
echo "=== start" >>"$spoken"
orca -u "$work/orca-settings" --debug-file "$work/orca.log" >/dev/null 2>&1 &
orca=$!
# Orca says it is on, then where the user is.
for _ in $(seq 150); do grep -q 'entry' "$spoken" 2>/dev/null && break; sleep 0.1; done

step type; xdotool type --delay 250 19900615
step tab; xdotool key Tab
step back_to_box; xdotool key shift+Tab
step to_button; xdotool key Tab
step press; xdotool key space
pause=3 step close; xdotool key Return
pause=3 step review
xdotool key Insert+KP_Home
for _ in $(seq 16); do sleep 0.8; xdotool key KP_Page_Up; done
step quiet; sleep 5
step back_page; xdotool key Tab; sleep 1; xdotool key space
step to_box; xdotool key Tab; sleep 1; xdotool key Tab
step refused; xdotool key ctrl+a BackSpace; xdotool type --delay 150 1990; sleep 1; xdotool key Tab; sleep 1; xdotool key space
step end
# Orca says goodbye on SIGTERM, but may then wait forever for the buses
# that go with the session: it is stopped for good with the script.
kill "$orca" "$pid"
wait "$pid" 2>/dev/null
sleep 1
