#!/usr/bin/env bash
# What Orca speaks of the program running natively on Wayland, with keys
# typed through a headless compositor: the edit box and the button by name and
# role, the typed digits, the message box and, closed by a click, the return
# to the window.
# Orca 48 reads the keyboard's layout from an X display at its start and ends
# without one, as Wayland desktops run X clients through their own X server:
# here an Xvfb stands for that server, for Orca alone.
# Usage: orca_test.sh QUILLORA
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/../a11y/session.sh"
need_wayland "$program"
need_a11y_tools orca speech-dispatcher
work=$(mktemp -d)
start_wayland_session 1
sway_runtime=$XDG_RUNTIME_DIR
start_x
trap 'stop_x; XDG_RUNTIME_DIR=$sway_runtime stop_sway; rm -rf "$work"' EXIT
private_session "$work"
# The compositor's socket in the session's runtime folder, where clients look.
ln -s "$sway_runtime/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
capture_speech "$work/spoken.txt"

run_orca_session 120 "$here/orca_session.sh" "$program"

said() { spoken_in "$1" | tr '\n' '|'; }
# What Orca's log says it spoke in STEP: speech-dispatcher drops an
# utterance that the next one interrupts.
logged() { orca_log "$1" | sed -n "s/.*SPEECH OUTPUT: '\(.*\)' {.*/\1/p" | tr '\n' '|'; }
says() {  # says STEP REGEX: what was spoken (utterances joined by "|"), or logged, in STEP matches
  grep -qE "$2" <<<"$(said "$1")" || grep -qE "$2" <<<"$(logged "$1")" ||
    { echo "    step $1 spoke: $(said "$1"); Orca logged: $(logged "$1")"; return 1; }
}
check "Orca finds the window and the edit box, named by its prompt" says start 'Quillora frame.*出生日期,如19860121 entry'
check "typing is echoed digit by digit" eq "$(typed_echo)" 19900615
check "Tab: the button by name and role" says tab '开始计算 (push )?button'
check "Shift+Tab: back to the box, with the date typed" says back_to_box '出生日期,如19860121 entry 19900615'
check "the message box: its caption, its text, its OK button" \
  says press 'Quillora提示 dialog.*已开始计算[，,]结果每秒更新一次。.*确定 (push )?button'
check "closing it returns to the window and the button" says close 'Quillora frame.*开始计算 (push )?button'
((FAILURES == 0)) || show_orca_failure 40
finish
