# Helpers for driving a real program in a private X server.
# Usage: source lib.sh; start_x; ...; stop_x
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

start_x() {  # start_x [WIDTHxHEIGHT]: the screen, 1366x768 unless given
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1366x768}x24" -nolisten tcp -noreset 3>"$fd_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do
    [[ -s $fd_file ]] && break
    sleep 0.1
  done
  export DISPLAY=":$(cat "$fd_file")"
  rm -f "$fd_file"
  # No key repeat: on a loaded machine xdotool's release of a key can come
  # after the repeat delay, and the server would then type the key twice.
  xset r off || echo "start_x: xset could not turn key repeat off" >&2
}

stop_x() {
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null || true
}

# pixel FILE X Y: "R,G,B" of one pixel
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.g+0.5)],%[fx:int(255*p{'"$2"','"$3"'}.b+0.5)]' info:-
}

# colour_other_than RGB COLOUR...: RGB is a colour pixel printed, and none of
# the COLOURs; nothing printed (no file, no such pixel) is no colour.
colour_other_than() {
  local rgb=$1 c
  shift
  [[ $rgb =~ ^[0-9]+,[0-9]+,[0-9]+$ ]] || { echo "    the pixel reader printed '$rgb'"; return 1; }
  for c; do
    [[ $rgb != "$c" ]] || { echo "    got $rgb"; return 1; }
  done
}

# dark_share FILE W H X Y: share of pixels darker than mid-grey in the region, in percent
dark_share() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace Gray -threshold 50% -negate -format '%[fx:int(100*mean+0.5)]' info:-
}

# count_colour FILE R G B: how many pixels have exactly this colour
count_colour() {
  convert "$1" -fill white +opaque "rgb($2,$3,$4)" -fill black -opaque "rgb($2,$3,$4)" -negate \
    -format '%[fx:int(mean*w*h+0.5)]' info:-
}

wait_for_window() {  # wait_for_window NAME_REGEX [TIMEOUT_S]: prints the window id
  local id
  for _ in $(seq $((${2:-10} * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# With no window manager the server's focus stays PointerRoot (xdotool finds
# no focused window): keys then go to the window under the pointer.
window_focused() {  # window_focused WIN
  local focus WINDOW
  focus=$(xdotool getwindowfocus 2>/dev/null)
  [[ $focus == "$1" ]] && return 0
  [[ -z $focus ]] || return 1
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep '^WINDOW=')"
  [[ ${WINDOW:-} == "$1" ]]
}
no_window() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# The scale the checks look at: DPI / 96. sc V is a design coordinate or
# length in device pixels, rounded as the programs round it (halves up).
DPI=${DPI:-96}
sc() { echo $(((2 * $1 * DPI + 96) / 192)); }


# What both desktop programs must show: the entry page with the hint and the
# title picture, and the result page with band, clock and report.
check_entry_page() {  # check_entry_page SCREENSHOT
  check "the hint covers the box" ge "$(dark_share "$1" "$(sc 300)" "$(sc 24)" "$(sc 45)" "$(sc 328)")" 3
  check "the title picture is drawn" ge "$(dark_share "$1" "$(sc 80)" "$(sc 140)" "$(sc 357)" "$(sc 150)")" 3
}

check_result_page() {  # check_result_page SCREENSHOT SCRATCH_DIR
  local r=$1 centre
  check "grey band at the top left" eq "$(pixel "$r" "$(sc 5)" "$(sc 5)")" "245,245,245"
  check "white below the band's edge" eq "$(pixel "$r" "$(sc 5)" "$(sc 260)")" "255,255,255"
  check "band edge on the straight line" eq "$(pixel "$r" "$(sc 396)" "$(sc 190)")" "245,245,245"
  check "clock corners take the band colour" eq "$(pixel "$r" "$(sc 186)" "$(sc 26)")" "245,245,245"
  centre=$(pixel "$r" "$(sc 244)" "$(sc 66)")
  check "clock picture in its box" colour_other_than "$centre" 245,245,245 255,255,255
  convert "$r" -crop "$(sc 120)x$(sc 120)+$(sc 184)+$(sc 24)" +repage "$2/clock-box.png"
  check "no black where the clock is transparent" eq "$(count_colour "$2/clock-box.png" 0 0 0)" 0
  convert "$r" -crop "$(sc 794)x$(sc 20)+0+0" +repage "$2/band-top.png"
  check "no black in the band" eq "$(count_colour "$2/band-top.png" 0 0 0)" 0
  check "the report is drawn" ge "$(dark_share "$r" "$(sc 232)" "$(sc 300)" "$(sc 72)" "$(sc 232)")" 2
  check "the entry page is out of sight" eq "$(dark_share "$r" "$(sc 80)" "$(sc 140)" "$(sc 357)" "$(sc 150)")" 0
}

# Presses Esc in the focused window and checks that the program PID ends with
# exit code 0 within 10 s (Wine's programs take a moment to go); one that
# stays is ended, so the test goes on.
escape_ends_program() {  # escape_ends_program PID WHAT
  local code
  xdotool key Escape
  if ! poll 10 process_gone "$1"; then
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    check "$2 within 10 s of Esc" false
    return
  fi
  wait "$1"
  code=$?
  check "$2 with exit code 0" eq "$code" 0
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Whether the paint log LOG names each of the NAMEs on a line of its own.
logged_paints_of() {  # logged_paints_of LOG NAME...
  local log=$1 name
  shift
  for name; do
    tr -d '\r' <"$log" | grep -qxF -- "$name" || return 1
  done
}

# Whether a fresh screenshot of WIN, kept as FILE, shows the result page
# drawn: band, clock, report and age line in place, the entry page gone.
result_page_shown() {  # result_page_shown WIN FILE
  local clock
  import -window "$1" "$2" 2>/dev/null || return 1
  [[ $(pixel "$2" "$(sc 5)" "$(sc 5)") == 245,245,245 ]] || return 1
  clock=$(pixel "$2" "$(sc 244)" "$(sc 66)")
  colour_other_than "$clock" 245,245,245 255,255,255 || return 1
  (($(dark_share "$2" "$(sc 232)" "$(sc 300)" "$(sc 72)" "$(sc 232)") >= 2)) || return 1
  (($(dark_share "$2" "$(sc 24)" "$(sc 40)" "$(sc 510)" "$(sc 64)") >= 3)) || return 1
  (($(dark_share "$2" "$(sc 80)" "$(sc 140)" "$(sc 357)" "$(sc 150)") == 0))
}

# Whether a screenshot of the window WIN, kept as FILE, shows dark text on a
# light ground (a window not yet painted may be all black).
window_drawn() {  # window_drawn WIN FILE
  local w h share
  import -window "$1" "$2" 2>/dev/null || return 1
  read -r w h < <(identify -format '%w %h' "$2")
  share=$(dark_share "$2" "$w" "$h" 0 0)
  ((share > 0 && share < 50))
}

# The way from a click on "开始计算" to the result page, the same on both
# desktop programs: the message box opens (screenshot SHOTS/TAG-message-box.png
# once its text is drawn), Enter closes it, and the result page is drawn
# (SHOTS/TAG-result.png). Each step waits for what it needs, not for a fixed
# time; returns 1 when one never comes, with a failure that says which.
close_message_box_to_result_page() {  # close_message_box_to_result_page WIN SHOTS TAG
  local win=$1 shots=$2 tag=$3 box
  box=$(wait_for_window '^Quillora.+' 30)
  check "$tag: a click on 开始计算 opens the message box" test -n "$box"
  [[ -n $box ]] || return 1
  wait_until 30 "$tag: the message box is drawn" window_drawn "$box" "$shots/$tag-message-box.png" || return 1
  import -window root "$shots/$tag-message-box.png"
  # Enter goes to the focused window: pressed again while the box stays, in
  # case the box took the focus after the key came (Enter does nothing on the page).
  local attempt
  for attempt in 1 2 3; do
    xdotool key Return
    poll 10 no_window '^Quillora.+' && break
  done
  check "$tag: Enter closes the message box (pressed at most 3 times, 10 s apart)" no_window '^Quillora.+'
  no_window '^Quillora.+' || return 1
  wait_until 30 "$tag: the result page is drawn" result_page_shown "$win" "$shots/$tag-result.png"
}

# Typing over a selection on the entry page, whose box holds a full date
# (eight digits, the length limit): all of it selected, a typed digit takes its
# place, since the limit counts what stays of the box. Nothing else is left
# right of that digit (and the caret beside it).
check_typing_over_selection() {  # check_typing_over_selection WIN SHOTS TAG
  local win=$1 f=$2/$3-typed-over-selection.png
  xdotool mousemove --window "$win" "$(sc 200)" "$(sc 340)" click 1
  xdotool key End shift+Home
  xdotool type 7
  wait_until 10 "$3: a digit typed over the whole selected date replaces it" one_digit_in_box "$win" "$f"
}

one_digit_in_box() {  # one_digit_in_box WIN FILE
  import -window "$1" "$2" 2>/dev/null || return 1
  (($(dark_share "$2" "$(sc 16)" "$(sc 24)" "$(sc 47)" "$(sc 328)") >= 3)) || return 1
  (($(dark_share "$2" "$(sc 90)" "$(sc 24)" "$(sc 70)" "$(sc 328)") == 0))
}

# Whether fresh screenshots of WIN, kept as FILE, show the entry page drawn
# (hint and title picture), its title, the hint gone, typed digits in the box.
entry_page_shown() {  # entry_page_shown WIN FILE
  import -window "$1" "$2" 2>/dev/null || return 1
  (($(dark_share "$2" "$(sc 300)" "$(sc 24)" "$(sc 45)" "$(sc 328)") >= 3)) || return 1
  (($(dark_share "$2" "$(sc 80)" "$(sc 140)" "$(sc 357)" "$(sc 150)") >= 3))
}
title_shown() {  # title_shown WIN FILE: the entry page back, its box no longer empty
  import -window "$1" "$2" 2>/dev/null || return 1
  (($(dark_share "$2" "$(sc 80)" "$(sc 140)" "$(sc 357)" "$(sc 150)") >= 3))
}
hint_gone() {  # hint_gone WIN FILE
  import -window "$1" "$2" 2>/dev/null || return 1
  (($(dark_share "$2" "$(sc 300)" "$(sc 24)" "$(sc 45)" "$(sc 328)") == 0))
}
digits_typed() {  # digits_typed WIN FILE
  import -window "$1" "$2" 2>/dev/null || return 1
  (($(dark_share "$2" "$(sc 120)" "$(sc 28)" "$(sc 45)" "$(sc 326)") >= 3))
}

# The user's first steps, the same on both desktop programs, at the places of
# the scale DPI: the entry page as it opens, a click on the hint hides it, a
# date typed with a letter the box refuses, a click on "开始计算".
# Screenshots go to SHOTS/TAG-*.png.
type_date_and_start() {  # type_date_and_start WIN SHOTS TAG
  local win=$1 shots=$2 tag=$3
  poll 10 entry_page_shown "$win" "$shots/$tag-entry.png"
  check_entry_page "$shots/$tag-entry.png"
  xdotool mousemove --window "$win" "$(sc 200)" "$(sc 340)" click 1
  wait_until 10 "$tag: a click on the hint hides it" hint_gone "$win" "$shots/$tag-hint-gone.png"
  xdotool type --delay 80 '19a900615'
  wait_until 10 "$tag: typed digits show in the box" digits_typed "$win" "$shots/$tag-typed.png"
  xdotool mousemove --window "$win" "$(sc 397)" "$(sc 416)" click 1
}

# The Linux program's way from the entry page to the result page: the first
# steps, then the message box closed with Enter; the result page is checked.
linux_flow_to_result_page() {  # linux_flow_to_result_page WIN SHOTS TAG
  local win=$1 shots=$2 tag=$3 scratch
  type_date_and_start "$win" "$shots" "$tag"
  close_message_box_to_result_page "$win" "$shots" "$tag"
  scratch=$(mktemp -d)
  check_result_page "$shots/$tag-result.png" "$scratch"
  check_band_edge "$shots/$tag-result.png"
  rm -rf "$scratch"
  # The age line (14 half-width characters and 岁了) fills its 216-pixel label:
  # ink reaches its right end, and the label's last column is still background.
  check "the age line reaches the end of its label" \
    ge "$(dark_share "$shots/$tag-result.png" "$(sc 24)" "$(sc 40)" "$(sc 510)" "$(sc 64)")" 3
  check "the age line is not cut at its last column" \
    eq "$(dark_share "$shots/$tag-result.png" 1 "$(sc 40)" $(($(sc 536) - 1)) "$(sc 64)")" 0
}

# The band's lower edge is the straight line from (0, 127) to the lower right
# corner of its box, (792, 272): grey just above it, white just below, along
# its whole length.
check_band_edge() {  # check_band_edge SCREENSHOT
  local x y
  for x in 1 198 396 594 780; do
    y=$(((127 * 792 + 145 * x) / 792))  # design row of the line at x
    check "band edge at x $x: grey above" eq "$(pixel "$1" "$(sc "$x")" $(($(sc "$y") - 3)))" "245,245,245"
    check "band edge at x $x: white below" eq "$(pixel "$1" "$(sc "$x")" $(($(sc "$y") + 4)))" "255,255,255"
  done
}

# OCR of a page as a person reads it: the screenshot enlarged, read by
# tesseract (chi_sim), with all white space taken out.
# Thin hinted glyphs (Wine's) now and then read differently: the page is
# read up to four times, sharp and slightly softened at twice its size and
# sharp at one and a half, and any reading may find a line (Wine's 秒 read as
# 各 or 种 at twice the size was read right at one and a half; after some
# counts only the page's own size reads it right, so it is read a fourth time
# at that). Given ENOUGH (a command that is passed the readings so far and
# only ever finds more in more of them), the readings stop once it succeeds:
# the checks answer as they would on all four.
ocr_page() {  # ocr_page SCREENSHOT [CROP [ENOUGH...]]
  local big size blur size_blur read=""
  big=$(mktemp --suffix .png)
  for size_blur in 200:0x0 200:0x0.7 150:0x0 100:0x0; do
    size=${size_blur%%:*} blur=${size_blur#*:}
    convert "$1" ${2:+-crop "$2" +repage} -bordercolor white -border 20 -resize $((size * 96 / DPI))% -blur "$blur" "$big"
    read+=$(tesseract "$big" - -l chi_sim --psm 6 2>/dev/null | tr -d ' \t\n')$'\n'
    (($# > 2)) && "${@:3}" "$read" >/dev/null && break
  done
  rm -f "$big"
  printf '%s' "$read"
}

# contains_all TEXT... READ: READ holds each TEXT, its spaces left out.
contains_all() {
  local read=${!#} text
  for text in "${@:1:$#-1}"; do
    grep -qF -- "${text// /}" <<<"$read" || return 1
  done
}

# matches_all REGEX... READ: READ has a match of each (extended) REGEX.
matches_all() {
  local read=${!#} regex
  for regex in "${@:1:$#-1}"; do
    grep -qE -- "$regex" <<<"$read" || return 1
  done
}

# report_and_age_in REPORT AGE READ: READ holds each line of REPORT ("\n"
# between lines) and the AGE line, their spaces left out.
report_and_age_in() {
  local lines
  mapfile -t lines < <(printf '%s' "$1" | sed 's/\\n/\n/g' | grep -v '^ *$')
  contains_all "${lines[@]}" "$2" "$3"
}

# Checks that OCR reads back every line of the report and the age line, as the
# program wrote them: REPORT holds the seven lines ("\n" between lines, as the
# probe writes captions), AGE the age line. Only the part above the buttons is
# read, whose captions would otherwise run into the last line.
check_report_reads_back() {  # check_report_reads_back SCREENSHOT REPORT AGE WHERE
  local read line
  read=$(ocr_page "$1" "$(sc 560)x$(sc 556)+0+0" report_and_age_in "$2" "$3")
  while IFS= read -r line || [[ -n $line ]]; do
    [[ -z $line ]] && continue
    line=${line// /}
    grep -qF -- "$line" <<<"$read" || echo "    OCR read: $read"
    check "$4: OCR reads '$line'" contains "$read" "$line"
  done < <(printf '%s' "$2" | sed 's/\\n/\n/g')
  check "$4: OCR reads the age '${3// /}'" contains "$read" "${3// /}"
}

# What the result page shows for a birth date, second by second from NOW on,
# as the headless program computes it: one line a second, "REPORT<TAB>AGE",
# the report's lines without spaces, "|" between them.
expected_pages() {  # expected_pages HEADLESS DATE NOW SECONDS
  local n
  {
    printf 'type %s\nclick 计算按钮\nok\n' "$2"
    for ((n = 0; n < $4; n++)); do printf 'get 标签6 text\nget 标签4 text\nwait 1\n'; done
  } | "$1" --now "$3" | grep -v '^msgbox\|^exit' | sed 's/\\r//g; s/\\n/|/g; s/ //g; s/||*/|/g' | paste - -
}

# Checks that OCR reads back the whole result page as it was at one of the
# seconds of EXPECTED (from expected_pages): every line of the report and the age.
check_page_reads_as_one_of() {  # check_page_reads_as_one_of SCREENSHOT EXPECTED WHERE
  local read found
  read=$(ocr_page "$1" "$(sc 560)x$(sc 556)+0+0" second_read "$2")
  found=$(second_read "$2" "$read")
  [[ -n $found ]] || echo "    OCR read: $read"$'\n'"    first expected: $(head -n 1 "$2")"
  check "$3: OCR reads the whole page, seven counts and the age, of one second" test -n "$found"
}

# second_read EXPECTED READ: prints the first second of EXPECTED (from
# expected_pages) whose every report line and age READ holds; fails if none.
second_read() {
  local report age lines
  while IFS=$'\t' read -r report age; do
    mapfile -t lines < <(tr '|' '\n' <<<"$report")
    contains_all "${lines[@]}" "$age" "$2" && { echo "$report $age"; return 0; }
  done <"$1"
  return 1
}
