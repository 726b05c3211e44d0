#!/usr/bin/env bash
# Inside a private session bus: the accessibility bus, speech-dispatcher
# writing each utterance to WORK/spoken.txt, the program, and Orca started
# after it. Drives the program by keys as a blind user would, each step
# marked in the speech file (session.sh: step).
# Usage: orca_session.sh QUILLORA WORK
program=$1 work=$2
source "$(dirname "$0")/../x11/lib.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/../x11/ticks.sh"
trap 'stop_speech; rm -f "$STALLS"' EXIT
start_speech
# The program's clock: the real one, as an offset in a file that libfaketime
# reads at every reading, so that the flat review below can stop it.
clock=$work/clock
clock_starting "$clock"
faketime_library >/dev/null || { echo "not ok - libfaketime is missing (scripts/deps.sh test)"; exit 1; }
env $(clock_env "$clock") QUILLORA_CAPTION_LOG="$work/captions.log" "$program" &
pid=$!
win=$(LC_ALL=C.UTF-8 wait_for_window '^Quillora$' 20) || { echo "not ok - the window never appeared"; exit 1; }
# Xvfb has no window manager: the window is given the keyboard by hand.
LC_ALL=C.UTF-8 xdotool windowfocus --sync "$win"
start_orca 15

step type; xdotool type --delay 250 19900615; echoed 5 1
step tab; xdotool key Tab; said 'button'
step back_to_box; xdotool key shift+Tab; said 'entry'
step to_button; xdotool key Tab; said 'button'
step press; xdotool key space; said '确定 (push )?button'
step close; xdotool key Return; said 'frame' && said 'button' 3
# Flat review reads the page as it stands: its clock stopped at the next
# second, so that no tick changes a line while Orca reads it (a line read
# as a tick replaced its digits came out cut short), then running again.
stop_clock "$clock"
step review
xdotool key Insert+KP_Home
said .
for _ in $(seq 16); do n=$(utterances); xdotool key KP_Page_Up; said_more "$n"; done
run_clock "$clock"
# Silence can only be watched for a while: three ticks of the result page,
# three seconds shown on its seconds line (at most 10 s if it stops ticking).
# The test reads that window in quiet.txt.
step quiet
from=$EPOCHREALTIME
for _ in $(seq 100); do
  (($(seconds_paints "$work/captions.log" "$from" 1e12 | cut -d' ' -f2 | sort -u | wc -l) >= 3)) && break
  sleep 0.1
done
echo "$from $EPOCHREALTIME" >"$work/quiet.txt"
# The entry page comes back with nothing said: the step ends when Orca is silent.
step back_page; xdotool key Tab; said 'button'; xdotool key space
step to_box; xdotool key Tab; said 'button'; xdotool key Tab; said 'entry'
step refused; xdotool key ctrl+a BackSpace; n=$(echoes 0); xdotool type --delay 150 1990; echoed 0 $((n + 1))
xdotool key Tab; said 'button'; xdotool key space; said 'notification'
step end
end_orca "$pid"
