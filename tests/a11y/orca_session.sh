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
# Orca finds speech-dispatcher by its socket.
for _ in $(seq 50); do [[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] && break; sleep 0.1; done
"$program" &
pid=$!
win=$(LC_ALL=C.UTF-8 wait_for_window '^Quillora$' 20) || { echo "not ok - the window never appeared"; exit 1; }
# Xvfb has no window manager: the window is given the keyboard by hand.
LC_ALL=C.UTF-8 xdotool windowfocus --sync "$win"
# Each step waits for what Orca says rather than for a fixed time: a slow
# machine only makes it slower, and a step that Orca never answers ends after
# a while with what was spoken, for the test to report.
step() {  # step NAME: what follows is spoken for this step
  settle
  echo "=== $1" >>"$spoken"
  # When the step begins, as Orca's log writes the time: speech-dispatcher
  # drops an utterance that the next one interrupts, which Orca's log holds.
  echo "$1 $(date +%H:%M:%S.%6N)" >>"$work/steps.txt"
}
step_text() {  # what was spoken since the last step began, utterances joined by "|"
  awk '/^=== / {t = ""; next} {t = t $0 "|"} END {print t}' "$spoken"
}
logged_text() {  # what Orca's log says it spoke since the last step began
  awk -v from="$(tail -n 1 "$work/steps.txt" | cut -d' ' -f2)" '/SPEECH OUTPUT/ && $1 >= from' "$work/orca.log" 2>/dev/null
}
said() {  # said REGEX [SECONDS]: waits until this step's speech (heard or logged) matches
  local i
  for ((i = 0; i < ${2:-10} * 10; i++)); do
    { step_text; logged_text; } | grep -qE "$1" && return 0
    sleep 0.1
  done
  echo "waited in vain for Orca to say $1; said: $(step_text)" >&2
  return 1
}
utterances() { step_text | tr '|' '\n' | grep -c .; }
said_more() {  # said_more N: waits until this step holds more than N utterances
  local i
  for ((i = 0; i < 50; i++)); do (($(utterances) > $1)) && return 0; sleep 0.1; done
  return 1
}
# Orca echoes each typed character (Orca 43 logs it with a space after) as a character message, which
# speech-dispatcher 0.12's generic module writes as garbage: the echo is
# read from what Orca's own log says it spoke.
echoes() { local n; n=$(grep -ac "SPEECH OUTPUT: '$1 \\?'" "$work/orca.log" 2>/dev/null); echo "${n:-0}"; }
echoed() {  # echoed CHAR N: waits until Orca has echoed CHAR N times in all
  local i
  for ((i = 0; i < 100; i++)); do (($(echoes "$1") >= $2)) && return 0; sleep 0.1; done
  echo "waited in vain for Orca to echo $1" >&2
  return 1
}
settle() {  # waits until Orca has been silent a moment (at most 5 s)
  local size i quiet=0
  for ((i = 0; i < 50 && quiet < 6; i++)); do
    size=$(stat -c %s "$spoken")
    sleep 0.1
    if [[ $(stat -c %s "$spoken") == "$size" ]]; then quiet=$((quiet + 1)); else quiet=0; fi
  done
}
echo "=== start" >>"$spoken"
echo "start 00:00:00" >"$work/steps.txt"
orca -u "$work/orca-settings" --debug-file "$work/orca.log" >/dev/null 2>&1 &
orca=$!
# Orca says it is on, then where the user is.
said 'entry' 15

step type; xdotool type --delay 250 19900615; echoed 5 1
step tab; xdotool key Tab; said 'button'
step back_to_box; xdotool key shift+Tab; said 'entry'
step to_button; xdotool key Tab; said 'button'
step press; xdotool key space; said '确定 (push )?button'
step close; xdotool key Return; said 'frame' && said 'button' 3
step review
xdotool key Insert+KP_Home
said .
for _ in $(seq 16); do n=$(utterances); xdotool key KP_Page_Up; said_more "$n"; done
# Silence can only be watched for a while: three ticks of the result page.
step quiet; sleep 3
# The entry page comes back with nothing said: the step ends when Orca is silent.
step back_page; xdotool key Tab; said 'button'; xdotool key space
step to_box; xdotool key Tab; said 'button'; xdotool key Tab; said 'entry'
step refused; xdotool key ctrl+a BackSpace; n=$(echoes 0); xdotool type --delay 150 1990; echoed 0 $((n + 1))
xdotool key Tab; said 'button'; xdotool key space; said 'notification'
step end
# Orca says goodbye on SIGTERM, but may then wait forever for the buses
# that go with the session: it is stopped for good with the script.
kill "$orca" "$pid"
wait "$pid" 2>/dev/null
sleep 1
