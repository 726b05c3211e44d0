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
start_sway 1 || { echo "not ok - the compositor never started"; exit 1; }
sway_runtime=$XDG_RUNTIME_DIR
start_x
trap 'stop_x; XDG_RUNTIME_DIR=$sway_runtime stop_sway; rm -rf "$work"' EXIT
private_session "$work"
# The compositor's socket in the session's runtime folder, where clients look.
ln -s "$sway_runtime/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
capture_speech "$work/spoken.txt"

# One Orca at a time on the machine (tests/a11y/orca_test.sh).
exec 8>/dev/shm/quillora-orca-test.lock
flock -w 280 8
timeout 120 dbus-run-session -- bash "$here/orca_session.sh" "$program" "$work" >"$work/session.txt" 2>&1 8>&-
flock -u 8
spoken=$work/spoken.txt

said() { awk -v s="=== $1" '$0 == s {on = 1; next} /^=== / {on = 0} on' "$spoken" | tr '\n' '|'; }
# What Orca's log says it spoke in STEP (orca_session.sh): speech-dispatcher
# drops an utterance that the next one interrupts.
logged() {
  local from to
  from=$(awk -v s="$1" '$1 == s {print $2; exit}' "$work/steps.txt")
  to=$(awk -v s="$1" 'on {print $2; exit} $1 == s {on = 1}' "$work/steps.txt")
  awk -v from="$from" -v to="${to:-99}" '$1 >= from && $1 < to' "$work/orca.log" |
    sed -n "s/.*SPEECH OUTPUT: '\(.*\)' {.*/\1/p" | tr '\n' '|'
}
says() {  # says STEP REGEX: what was spoken (utterances joined by "|"), or logged, in STEP matches
  grep -qE "$2" <<<"$(said "$1")" || grep -qE "$2" <<<"$(logged "$1")" ||
    { echo "    step $1 spoke: $(said "$1"); Orca logged: $(logged "$1")"; return 1; }
}
check "Orca finds the window and the edit box, named by its prompt" says start 'Quillora frame.*出生日期,如19860121 entry'
typed_echo() { grep -ao "SPEECH OUTPUT: '[0-9] \\?'" "$work/orca.log" | grep -o '[0-9]' | head -n 8 | tr -d '\n'; }
check "typing is echoed digit by digit" eq "$(typed_echo)" 19900615
check "Tab: the button by name and role" says tab '开始计算 (push )?button'
check "Shift+Tab: back to the box, with the date typed" says back_to_box '出生日期,如19860121 entry 19900615'
check "the message box: its caption, its text, its OK button" \
  says press 'Quillora提示 dialog.*已开始计算[，,]结果每秒更新一次。.*确定 (push )?button'
check "closing it returns to the window and the button" says close 'Quillora frame.*开始计算 (push )?button'
if ((FAILURES > 0)); then
  echo "    session: $(tail -n 5 "$work/session.txt" | tr '\n' '|')"
  echo "    Orca's speech log:"; grep -a 'SPEECH OUTPUT' "$work/orca.log" | sed 's/^/      /' | tail -n 40
fi
finish
