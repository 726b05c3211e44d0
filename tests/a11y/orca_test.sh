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
source "$here/../x11/ticks.sh"
need_a11y_tools orca speech-dispatcher
work=$(mktemp -d)
start_x
trap 'stop_x; rm -rf "$work" "$STALLS"' EXIT
private_session "$work"
capture_speech "$work/spoken.txt"

run_orca_session 240 "$here/orca_session.sh" "$1"

# says STEP PATTERN...: the extended regular expressions match what was
# spoken in the step, in this order (utterances joined by "|").
says() {
  local step=$1
  shift
  spoken_in "$step" | tr '\n' '|' | awk -v step="$step" '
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
# The echo of typed digits, as Orca's log has it: the first eight are the date.
check "typing is echoed digit by digit" eq "$(typed_echo)" 19900615
check "Shift+Tab back to the box" says back_to_box '出生日期,如19860121 entry'
check "the message box: its caption, its text, its OK button" \
  says press 'Quillora提示 dialog' '已开始计算[，,]结果每秒更新一次。' '确定 (push )?button'
# Orca 48 reads keys from the X server, not through the program: when it
# handles the Return that closed the box, the box is gone, and it takes the
# focused control as its own silently, then ignores the focus event the
# program sends. So there the focus is checked in what Orca found. And its
# echo of that Return can interrupt what it says of the window, which
# speech-dispatcher then drops: what Orca spoke is read from its own log.
focus_back() {
  local log spoken_in_log
  says close 'Quillora frame' '开始计算 (push )?button' >/dev/null && return
  log=$(orca_log close)  # read whole: grep -q ending a pipe early fails it under pipefail
  spoken_in_log=$(grep -ao "SPEECH OUTPUT: '[^']*'" <<<"$log" | tr '\n' '|')
  [[ $spoken_in_log == *"'Quillora frame'"* ]] || { echo "    Orca did not speak the frame: $spoken_in_log"; return 1; }
  grep -qE "'开始计算 (push )?button" <<<"$spoken_in_log" ||
    grep -aq "Focused object in \[frame: 'Quillora'\] is \[button: '开始计算'\]" <<<"$log"
}
check "closing it returns to the window and the focus where it was" focus_back
check "flat review reads the age line" says review '[0-9]+\.[0-9]+岁了'
check "flat review reads the seven counts" \
  says review '[0-9]+ 年' '[0-9]+ 月' '[0-9]+ 周' '[0-9]+ 天' '[0-9]+ 小时' '[0-9]+ 分钟' '[0-9]+ 秒'
# Silence counts only while the page ticks: the seconds it showed meanwhile,
# from the program's caption log.
read -r quiet_from quiet_to <"$work/quiet.txt"
check "the result page ticks while Orca is quiet (three seconds shown)" \
  ge "$(seconds_paints "$work/captions.log" "${quiet_from:-0}" "${quiet_to:-0}" | cut -d' ' -f2 | sort -u | wc -l)" 3
check "the result page ticks unspoken" eq "$(spoken_in quiet | wc -l)" 0
check "返回 brings the entry page" says back_page '返回 (push )?button'
check "a refused date: the error line is announced" \
  says refused 'notification.*请按正确的格式填写[，,]如19890121, 1-9月/日请用01-09表示.'
((FAILURES == 0)) || show_orca_failure 60
exit $((FAILURES > 0))
