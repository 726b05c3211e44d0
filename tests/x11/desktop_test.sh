#!/usr/bin/env bash
# The Linux program in a real X server: window, pages, pictures, keys, exit
# code. At a DPI other than 96 the desktop's Xft.dpi resource is set with
# xrdb, as desktops set it: the window, its places, fonts and pictures are the
# design's, scaled by DPI / 96, and the result page reads back whole.
# Usage: desktop_test.sh QUILLORA QUILLORA_HEADLESS SCREENSHOT_DIR [DPI]   (DPI 96)
set -uo pipefail
program=$(realpath "$1")
headless=$2
shots=$3
export DPI=${4:-96}
mkdir -p "$shots"
source "$(dirname "$0")/lib.sh"
if ((DPI == 96)); then
  screen_w=1366 screen_h=768 tag=linux
else
  screen_w=2560 screen_h=1600 tag=linux-$DPI
fi
start_x "${screen_w}x${screen_h}"
trap stop_x EXIT
((DPI == 96)) || echo "Xft.dpi: $DPI" | xrdb -merge

# The present starts at 2024-03-01 10:00:00 and runs on.
now='2024-03-01 10:00:00'
# As a launcher starts it: with the launch's id, which the window passes on.
DESKTOP_STARTUP_ID=quillora-test-launch_TIME0 faketime "$now" "$program" &
pid=$!
win=$(wait_for_window '^Quillora$') || { echo "not ok - the window never appeared"; exit 1; }
poll 10 window_drawn "$win" "$shots/$tag-first-paint.png"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The desktop finds the window's desktop file by its class: the file's name
# and its StartupWMClass (FLTK capitalises the second string).
desktop_file=$(dirname "$0")/../../packaging/linux/com.quillora.Quillora.desktop
check "StartupWMClass is the desktop file's name" \
  eq "$(sed -n 's/^StartupWMClass=//p' "$desktop_file")" "$(basename "$desktop_file" .desktop)"
check "class as the desktop file's" eq "$(xprop -id "$win" WM_CLASS | sed 's/.*= //')" \
  '"com.quillora.Quillora", "Com.quillora.Quillora"'
check "the launch's id passed on" eq "$(xprop -id "$win" _NET_STARTUP_ID | sed 's/.*= //')" \
  '"quillora-test-launch_TIME0"'
check "client area $(sc 794) x $(sc 637)" eq "${WIDTH}x${HEIGHT}" "$(sc 794)x$(sc 637)"
# Centred in design pixels: the screen's size in whole design pixels, the
# window's outer rectangle (800 x 666) in the middle, the client area in its frame.
left=$(((screen_w * 96 / DPI - 800) / 2)) top=$(((screen_h * 96 / DPI - 666) / 2))
check "centred place" eq "$X,$Y" "$(sc $((left + 3))),$(sc $((top + 26)))"
rm -f "$shots/$tag-first-paint.png"

linux_flow_to_result_page "$win" "$shots" "$tag"
scratch=$(mktemp -d)
expected_pages "$headless" 19900615 "$now" 120 >"$scratch/expected"
check_page_reads_as_one_of "$shots/$tag-result.png" "$scratch/expected" "$tag"
rm -rf "$scratch"

xdotool mousemove --window "$win" "$(sc 397)" "$(sc 592)" click 1
wait_until 10 "the back button brings the entry page" title_shown "$win" "$shots/$tag-back.png"
check_typing_over_selection "$win" "$shots" "$tag"
escape_ends_program "$pid" "Esc ends the program"

if ((DPI == 96)); then
  # A date on the command line opens the result page at once, without a message box.
  # Every paint is logged: a tick repaints the two labels that changed, nothing else.
  # The logs are named relative to the folder the program is started in,
  # though it makes its own folder the current directory.
  started_in=$(mktemp -d)
  cd "$started_in" || exit 1
  # Its clock is a file's, so that the page can be held still while it is read.
  clock=$started_in/clock
  clock_starting "$clock" "$now"
  QUILLORA_PAINT_LOG=paints.log QUILLORA_CAPTION_LOG=captions.log QUILLORA_TICK_LOG=ticks.log \
    env $(clock_env "$clock") "$program" 19900615 &
  pid=$!
  cd - >/dev/null || exit 1
  paints=$started_in/paints.log
  win=$(wait_for_window '^Quillora$') || { echo "not ok - the window never appeared"; exit 1; }
  wait_until 10 "a command-line date opens the result page" \
    result_page_shown "$win" "$shots/linux-command-line.png"
  check "no message box for a command-line date" no_window 'Quillora.'
  check "a relative paint log is written in the folder the program started in" test -s "$paints"
  check "a relative caption log is written there too" grep -q '标签6' "$started_in/captions.log"
  check "no log in the program's own folder" test ! -e "$(dirname "$program")/paints.log" -a \
    ! -e "$(dirname "$program")/captions.log"
  check "the window, a button, a picture box and a label log their paints by name" \
    logged_paints_of "$paints" 窗口1 未来按钮 图片框3 标签6
  scratch=$(mktemp -d)
  check_result_page "$shots/linux-command-line.png" "$scratch"
  rm -rf "$scratch"
  # What the ticks paint is counted over a span of ticks, not waited for.
  before=$(wc -l <"$paints")
  sleep 3.2
  tail -n +$((before + 1)) "$paints" | sort | uniq -c >"$paints.ticks"
  check "ticks paint only 标签4 and 标签6" eq "$(awk '{print $2}' "$paints.ticks" | tr '\n' ' ')" "标签4 标签6 "
  for label in 标签4 标签6; do
    count=$(awk -v l="$label" '$2 == l {print $1}' "$paints.ticks")
    check "$label is painted once a tick" test -n "$count" -a "${count:-0}" -ge 2 -a "${count:-0}" -le 4
  done
  # After ticks that repainted only parts of the labels, the page still reads
  # whole: read with the clock held, as a tick's paint caught half done by the
  # screenshot would not.
  stop_clock "$clock"
  import -window "$win" "$shots/linux-after-ticks.png"
  run_clock "$clock"
  age_line='[0-9]{2}\.[0-9]{11}岁了' report='[0-9]+年[0-9]+月[0-9]+周[0-9]+天[0-9]+小时[0-9]+分钟[0-9]{10}秒'
  read_back=$(ocr_page "$shots/linux-after-ticks.png" 560x556+0+0 matches_all "$age_line" "$report")
  check "after ticks the age line reads whole" grep -qE "$age_line" <<<"$read_back"
  check "after ticks the report reads whole" grep -qE "$report" <<<"$read_back"
  # Back on the entry page the timer goes on, but the labels it changes are out of sight.
  xdotool mousemove --window "$win" 397 592 click 1
  wait_until 10 "the back button brings the entry page again" title_shown "$win" "$shots/linux-back-again.png"
  check "the edit box and the entry page's button log their paints" logged_paints_of "$paints" 日期编辑框 计算按钮
  rm -f "$shots/linux-back-again.png"
  before=$(wc -l <"$paints")
  ticks_before=$(wc -l <"$started_in/ticks.log")
  sleep 2.2
  # ... while the timer still ticks: a stopped timer paints nothing too.
  check "out of sight, the timer ticks on" ge "$(($(wc -l <"$started_in/ticks.log") - ticks_before))" 2
  check "out of sight, a tick paints nothing" eq "$(tail -n +$((before + 1)) "$paints" | wc -l)" 0
  rm -rf "$started_in"
  escape_ends_program "$pid" "Esc ends it"
else
  # QUILLORA_SCALE overrides the desktop's resource; a value that is no scale
  # factor is reported and ignored.
  for case in "2:1588x1274" "1:794x637" "huge:$(sc 794)x$(sc 637)"; do
    QUILLORA_SCALE=${case%%:*} "$program" 2>"$shots/$tag-stderr.txt" &
    pid=$!
    win=$(wait_for_window '^Quillora$') || { check "QUILLORA_SCALE=${case%%:*}: the window appears" false; continue; }
    eval "$(xdotool getwindowgeometry --shell "$win")"
    check "QUILLORA_SCALE=${case%%:*}: client area ${case#*:}" eq "${WIDTH}x${HEIGHT}" "${case#*:}"
    kill "$pid"
    wait "$pid"
  done
  check "a bad QUILLORA_SCALE is reported" grep -q 'QUILLORA_SCALE=huge' "$shots/$tag-stderr.txt"
  rm -f "$shots/$tag-stderr.txt"
fi
finish
