#!/usr/bin/env bash
# Inside a private session bus: the accessibility bus, speech-dispatcher
# writing each utterance to WORK/spoken.txt, the program (on Wayland alone),
# then Orca. Drives the program by keys through the compositor, each step
# marked in the speech file (tests/a11y/session.sh: step).
# Usage: orca_session.sh QUILLORA WORK
program=$1 work=$2
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../a11y/session.sh"
trap 'stop_pointer; stop_speech' EXIT
start_speech
start_pointer || { echo "not ok - no pointer"; exit 1; }
env -u DISPLAY "$program" &
pid=$!
wait_for_wayland_window '^Quillora$' 20 >/dev/null || { echo "not ok - the window never mapped"; exit 1; }
start_orca 20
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
end_orca "$pid"
