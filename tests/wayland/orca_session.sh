#!/usr/bin/env bash
# Inside a private session bus: the accessibility bus, speech-dispatcher
# writing each utterance to WORK/spoken.txt, the program (on Wayland alone),
# then Orca. Drives the program by keys through the compositor, and writes a
# line "=== STEP" into the speech file before each step.
# Usage: orca_session.sh QUILLORA WORK
program=$1 work=$2
spoken=$work/spoken.txt
source "$(dirname "$0")/lib.sh"
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 &
speech-dispatcher -s -t 0 &
speechd=$!
trap 'stop_pointer; kill "$speechd" 2>/dev/null; [[ -n ${orca:-} ]] && kill -9 "$orca" 2>/dev/null' EXIT
for _ in $(seq 50); do [[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] && break; sleep 0.1; done
start_pointer || { echo "not ok - no pointer"; exit 1; }
env -u DISPLAY "$program" &
pid=$!
wait_for_wayland_window '^Quillora$' 20 >/dev/null || { echo "not ok - the window never mapped"; exit 1; }
step_text() { awk '/^=== / {t = ""; next} {t = t $0 "|"} END {print t}' "$spoken"; }
# speech-dispatcher drops an utterance that the next one interrupts; Orca's
# log holds what it spoke, timed as the steps are (WORK/steps.txt).
logged_text() {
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
echoes() { local n; n=$(grep -ac "SPEECH OUTPUT: '$1 \\?'" "$work/orca.log" 2>/dev/null); echo "${n:-0}"; }
echoed() {  # echoed CHAR N: waits until Orca has echoed CHAR N times in all
  local i
  for ((i = 0; i < 100; i++)); do (($(echoes "$1") >= $2)) && return 0; sleep 0.1; done
  return 1
}
step() { sleep 0.5; echo "=== $1" >>"$spoken"; echo "$1 $(date +%H:%M:%S.%6N)" >>"$work/steps.txt"; }
echo "=== start" >>"$spoken"
echo "start 00:00:00" >"$work/steps.txt"
orca -u "$work/orca-settings" --debug-file "$work/orca.log" >"$work/orca.out" 2>&1 &
orca=$!
said 'entry' 20
step type; wtype -s 300 -d 150 19900615; echoed 5 1
step tab; key Tab; said 'button'
step back_to_box; wtype -s 300 -M shift -k Tab -m shift; said 'entry'
step to_button; key Tab; said 'button'
step press; key space; said '确定 (push )?button'
# The box is closed by a click on 确定: closed by Enter, FLTK 1.4.3 on
# Wayland goes on repeating Enter into the window, and Orca on saying it.
box=$(wayland_window '^Quillora.+')
read -r _ _ bw bh <<<"$box"
step close; click_at "$box" $((bw / 2)) $((bh - 31)); said 'frame' && said 'button' 3
step end
kill "$orca" "$pid"
wait "$pid" 2>/dev/null
sleep 1
