#!/usr/bin/env bash
# What Orca speaks of the real program, driven by keys as a blind user would:
# the entry page, typing, the message box, the result page read by flat
# review, quiet while it ticks, and a refused date. Speech goes through
# speech-dispatcher to a file, compared with a table of expected phrases.
# Usage: orca_test.sh QUILLORA
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../x11/lib.sh"
source "$here/session.sh"
need_a11y_tools orca speech-dispatcher
work=$(mktemp -d)
start_x
trap 'stop_x; rm -rf "$work"' EXIT
private_session "$work"
capture_speech "$work/spoken.txt"

# One Orca at a time on the machine: each stops any other it finds, and a
# chroot's lane (scripts/lane.sh) shares the processes and /dev/shm.
exec 8>/dev/shm/quillora-orca-test.lock
flock -w 280 8
timeout 240 dbus-run-session -- bash "$here/orca_session.sh" "$1" "$work" >"$work/session.txt" 2>&1 8>&-
flock -u 8
spoken=$work/spoken.txt

said() {  # said STEP: what was spoken during a step, one utterance a line
  awk -v s="=== $1" '$0 == s {on = 1; next} /^=== / {on = 0} on' "$spoken"
}
# says STEP PATTERN...: the extended regular expressions match what was
# spoken in the step, in this order (utterances joined by "|").
says() {
  local step=$1
  shift
  said "$step" | tr '\n' '|' | awk -v step="$step" '
    BEGIN { for (i = 1; i < ARGC; ++i) want[i] = ARGV[i]; n = ARGC - 1; ARGC = 1 }
    { text = text $0 }
    END {
      for (i = 1; i <= n; ++i) {
        if (!match(text, want[i])) { printf "    %s not spoken in step %s after what came before; spoken: %s\n", want[i], step, all; exit 1 }
        text = substr(text, RSTART + RLENGTH)
      }
    }
    { all = all $0 }' "$@"
}

# What Orca must speak at each step, in order (extended regular expressions;
# Orca speaks a full-width comma as an ASCII one).
check "Orca finds the program started before it: the edit box, named by its prompt" \
  says start '出生日期,如19860121 entry'
check "Tab: the next control, by name and role" says tab '开始计算 (push )?button'
# The echo of typed digits, as Orca's log has it (orca_session.sh: speech-
# dispatcher 0.12 garbles character messages): the first eight are the date.
typed_echo() { grep -ao "SPEECH OUTPUT: '[0-9] \\?'" "$work/orca.log" | grep -o '[0-9]' | head -n 8 | tr -d '\n'; }
check "typing is echoed digit by digit" eq "$(typed_echo)" 19900615
check "Shift+Tab back to the box" says back_to_box '出生日期,如19860121 entry'
check "the message box: its caption, its text, its OK button" \
  says press 'Quillora提示 dialog' '已开始计算[，,]结果每秒更新一次。' '确定 (push )?button'
# Orca 48 reads keys from the X server, not through the program: when it
# handles the Return that closed the box, the box is gone, and it takes the
# focused control as its own silently, then ignores the focus event the
# program sends. So there the focus is checked in what Orca found.
# Orca 48 also says the frame and echoes the Return at nearly the same moment,
# and the echo may cut the frame short before speech-dispatcher speaks it: its
# own log then holds it, after the box.
frame_after_box() {
  grep -a 'SPEECH OUTPUT' "$work/orca.log" |
    awk '/Quillora提示 dialog/ { box = 1 } box && /'"'"'Quillora frame'"'"'/ { found = 1 } END { exit !found }'
}
focus_back() {
  says close 'Quillora frame' '开始计算 (push )?button' >/dev/null ||
    { { says close 'Quillora frame' >/dev/null || frame_after_box; } &&
      grep -aq "Focused object in \[frame: 'Quillora'\] is \[button: '开始计算'\]" "$work/orca.log"; }
}
check "closing it returns to the window and the focus where it was" focus_back
check "flat review reads the age line" says review '[0-9]+\.[0-9]+岁了'
check "flat review reads the seven counts" \
  says review '[0-9]+ 年' '[0-9]+ 月' '[0-9]+ 周' '[0-9]+ 天' '[0-9]+ 小时' '[0-9]+ 分钟' '[0-9]+ 秒'
check "the result page ticks unspoken" eq "$(said quiet | wc -l)" 0
check "返回 brings the entry page" says back_page '返回 (push )?button'
check "a refused date: the error line is announced" \
  says refused 'notification.*请按正确的格式填写[，,]如19890121, 1-9月/日请用01-09表示.'
if ((FAILURES > 0)); then
  echo "    session: $(tail -n 5 "$work/session.txt" | tr '\n' '|')"
  echo "    Orca's speech log:"; grep -a 'SPEECH OUTPUT' "$work/orca.log" | sed 's/^/      /' | tail -n 60
fi
exit $((FAILURES > 0))
