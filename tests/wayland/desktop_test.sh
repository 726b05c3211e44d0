#!/usr/bin/env bash
# The Linux program on Wayland, with no X server: under a headless compositor
# at the output scale SCALE (1 or 2), the window maps at the design's size
# times the scale, both pages read back whole, the keyboard reaches the result
# page (pointer_test.sh clicks), the seconds tick once a second, Esc ends it.
# Usage: desktop_test.sh QUILLORA QUILLORA_HEADLESS SCREENSHOT_DIR [SCALE]   (SCALE 1)
set -uo pipefail
program=$(realpath "$1")
headless=$2
shots=$3
scale=${4:-1}
export DPI=$((96 * scale))
source "$(dirname "$0")/lib.sh"
need_wayland "$program"
command -v tesseract >/dev/null || skip "tesseract is missing (scripts/deps.sh test)"
mkdir -p "$shots"
tag=wayland-$((100 * scale))
trap stop_sway EXIT
now='2024-03-01 10:00:00'
start_wayland_session "$scale" "$shots/$tag-stderr.txt" faketime "$now" "$program"
check "no X display is named" eq "${DISPLAY:-}" ""

esc_ends() {  # esc_ends PID: Esc ends the program, with exit code 0, within 10 s
  key Escape
  if poll 10 process_gone "$1"; then
    wait "$1"
    check "$tag: Esc ends the program with exit code 0" eq "$?" 0
  else
    kill "$1"
    check "$tag: Esc ends the program within 10 s" false
  fi
}

check "the window maps with no X server" test -n "$win"
read -r x y w h <<<"$win"
check "logical size 794 x 637" eq "${w}x$h" "794x637"
check "the whole window on the output (1366 x 768)" test "$x" -ge 0 -a "$y" -ge 0 -a $((x + w)) -le 1366 -a $((y + h)) -le 768
poll 10 window_drawn "$win" "$shots/$tag-first-paint.png"
check "drawn at the output's scale: $(sc 794) x $(sc 637) pixels" \
  eq "$(identify -format '%wx%h' "$shots/$tag-first-paint.png")" "$(sc 794)x$(sc 637)"
rm -f "$shots/$tag-first-paint.png"

# The entry page by keyboard: the date typed (a letter refused), Tab to
# 开始计算, Space presses it.
poll 10 entry_page_shown "$win" "$shots/$tag-entry.png"
check_entry_page "$shots/$tag-entry.png"
entry=$(ocr_page "$shots/$tag-entry.png" "$(sc 794)x$(sc 140)+0+$(sc 310)" matches_all '出生日期.*如19860121')
check "$tag: the hint reads back whole" grep -q '出生日期.*如19860121' <<<"$entry"
grep -q '出生日期.*如19860121' <<<"$entry" || echo "    OCR read: $entry"
typed() { wtype -s 300 -d 60 "$1"; }  # a pause first: the new keymap must be in before the keys
typed 19a900615
wait_until 10 "$tag: typed digits show in the box" digits_typed "$win" "$shots/$tag-typed.png"
key Tab
key space
close_box() {
  local attempt
  box=$(wait_for_wayland_window '^Quillora.+' 30)
  check "$tag: Tab and Space on 开始计算 open the message box" test -n "$box"
  [[ -n $box ]] || return 1
  shot "$box" "$shots/$tag-message-box.png"
  for attempt in 1 2 3; do
    key Return
    poll 10 no_wayland_window '^Quillora.+' && break
  done
  check "$tag: Enter closes the message box" no_wayland_window '^Quillora.+'
}
close_box
wait_until 30 "$tag: the result page is drawn" result_page_shown "$win" "$shots/$tag-result.png"
scratch=$(mktemp -d)
check_result_page "$shots/$tag-result.png" "$scratch"
check_band_edge "$shots/$tag-result.png"
expected_pages "$headless" 19900615 "$now" 120 >"$scratch/expected"
check_page_reads_as_one_of "$shots/$tag-result.png" "$scratch/expected" "$tag"

rm -rf "$scratch" "$shots/$tag-typed.png"

esc_ends "$pid"

# A date on the command line opens the result page at once; its seconds line
# ticks once a second, soon after the turn of the second (the caption log's
# paints of 标签6, on the real clock).
source "$(dirname "$0")/../x11/ticks.sh"
log=$(mktemp)
QUILLORA_CAPTION_LOG=$log "$program" 19900615 2>>"$shots/$tag-stderr.txt" &
pid=$!
win=$(wait_for_wayland_window '^Quillora$') || { echo "not ok - the window never mapped again"; exit 1; }
wait_until 10 "$tag: a command-line date opens the result page" result_page_shown "$win" "$shots/$tag-command-line.png"
from=$EPOCHREALTIME
watch_stalls 6
check_ticks "$log" "$from" "$EPOCHREALTIME" "$tag"
rm -f "$log" "$shots/$tag-command-line.png"
esc_ends "$pid"
check "the program reported nothing" test -z "$(grep '^quillora' "$shots/$tag-stderr.txt")"
rm -f "$shots/$tag-stderr.txt"
finish
