#!/usr/bin/env bash
# The Windows program under Wine in a private X server: window, message box,
# result page, exit code; in two prefixes: one with CJK font substitutes, and
# a bare one with no font settings and an English locale. The result page must
# read back whole (OCR against the captions the program wrote) in both. Then
# the first prefix again at 150 % (LogPixels 144): the same flow at the scaled
# places, and a move to a 200 % monitor and back (WM_DPICHANGED).
# Usage: wine_test.sh QUILLORA_EXE PROBE_EXE WORK_DIR [WHY_NOT]
# Exits 77 (skipped) with the reason when there is no .exe of this build or no Wine.
set -uo pipefail
source "$(dirname "$0")/../x11/lib.sh"
[[ -z ${4:-} ]] || skip "$4"
[[ -f $1 && -f $2 ]] || skip "$1 was not built"
command -v wine >/dev/null || skip "wine is not installed (scripts/deps.sh windows)"
exe=$(realpath "$1")
probe=$(realpath "$2")
work=$(realpath -m "$3")
shots=$work/screenshots
mkdir -p "$shots"
screen_w=1366 screen_h=768
faketime_library >/dev/null || { echo "not ok - libfaketime is missing (scripts/deps.sh test)"; exit 1; }
start_x
wine_environment
cleanup() {
  WINEPREFIX=$work/prefix-substituted wineserver -k 2>/dev/null
  WINEPREFIX=$work/prefix-bare wineserver -k 2>/dev/null
  stop_x
}
trap cleanup EXIT

# The captions the probe reads just before and just after a screenshot of WIN
# (FILE), with the program's clock stopped at its next second meanwhile: the
# page then shows one second however slowly the probe and the screenshot run
# on a loaded machine. The clock goes on afterwards (at the offset in $clock).
captions_with_screenshot() {  # captions_with_screenshot WIN FILE: prints the captions
  local captions
  stop_clock "$clock"
  for _ in $(seq 10); do
    captions=$(wine "$probe" captions | tr -d '\r')
    import -window "$1" "$2"
    [[ $(wine "$probe" captions | tr -d '\r') == "$captions" ]] && break
  done
  run_clock "$clock"
  echo "$captions"
}

run_flow() {  # run_flow NAME: the whole flow in $WINEPREFIX, screenshots as windows[-NAME]-*.png
  local name=$1 tag pid win left top width height code captions report age paints clock
  tag=windows${name:+-$name}
  # The paint log named relative to the folder the program is started in,
  # though the program makes its own folder the current directory.
  paints=$work/paints-$tag.log
  rm -f "$paints" "$(dirname "$exe")/paints-$tag.log"
  # The program's clock starts at 2024-03-01 10:00:00 and runs, as an offset
  # from the real one, which captions_with_screenshot stops for a moment.
  clock=$work/clock-$tag
  clock_starting "$clock" '2024-03-01 10:00:00'
  (cd "$work" && QUILLORA_PAINT_LOG=paints-$tag.log exec env $(clock_env "$clock") wine "$exe" >/dev/null 2>&1) &
  pid=$!
  # Wine's first start on a new X server, beside the other tests on a loaded
  # machine, took over 30 s once (its retry passed): the window is waited for longer.
  win=$(wait_for_window '^Quillora$' 90) || { check "$tag: the window appears" false; return; }
  wait_until 30 "$tag: the window is drawn" window_drawn "$win" "$work/$tag-first-paint.png"
  check "$tag: a relative paint log is written in the folder the program started in" \
    test -s "$paints" -a ! -e "$(dirname "$exe")/paints-$tag.log"
  check "$tag: the window, the edit box, a button, a picture box and a label log their paints by name" \
    logged_paints_of "$paints" 窗口1 日期编辑框 计算按钮 图片框1 标签1
  read -r left top width height < <(wine "$probe" | tr -d '\r')
  if ((DPI == 96)); then
    check "$tag: window of class Quillora, outer size 800 x 666" eq "${width}x${height}" "800x666"
  else
    # Scaled, the client area is the design's scaled; the frame is the system's.
    eval "$(xdotool getwindowgeometry --shell "$win")"
    check "$tag: client area $(sc 794) x $(sc 637)" eq "${WIDTH}x${HEIGHT}" "$(sc 794)x$(sc 637)"
  fi
  # Centred in design pixels: the screen in whole design pixels, the outer rectangle in its middle.
  check "$tag: centred" eq "$left,$top" "$(sc $(((screen_w * 96 / DPI - 800) / 2))),$(sc $(((screen_h * 96 / DPI - 666) / 2)))"

  type_date_and_start "$win" "$shots" "$tag"
  close_message_box_to_result_page "$win" "$shots" "$tag"
  captions=$(captions_with_screenshot "$win" "$shots/$tag-result.png")
  check_result_page "$shots/$tag-result.png" "$work"
  check_band_edge "$shots/$tag-result.png"
  report=$(grep -F '秒' <<<"$captions" | head -n 1)
  age=$(grep -F '岁了' <<<"$captions" | head -n 1)
  check "$tag: the probe reads the report and the age" test -n "$report" -a -n "$age"
  check_report_reads_back "$shots/$tag-result.png" "$report" "$age" "$tag"

  # A tick repaints the two labels that changed, nothing else (no picture).
  local before
  before=$(wc -l <"$paints")
  sleep 3.2
  check "$tag: ticks paint only 标签4 and 标签6" eq \
    "$(tail -n +$((before + 1)) "$paints" | tr -d '\r' | sort -u | tr '\n' ' ')" "标签4 标签6 "
  check "$tag: a tick paints each about once" test "$(tail -n +$((before + 1)) "$paints" | grep -c '标签6')" -le 4

  ((DPI == 96)) || check_moves_between_monitors "$tag" "$win"

  # Back on the entry page, whose box holds the date.
  xdotool mousemove --window "$win" "$(sc 397)" "$(sc 592)" click 1
  check_typing_over_selection "$win" "$shots" "$tag"

  xdotool mousemove --window "$win" "$(sc 700)" "$(sc 450)" click 1
  poll 10 window_focused "$win"
  escape_ends_program "$pid" "$tag: Esc ends the program"
}

clock_drawn_at() {  # clock_drawn_at WIN FILE X Y: a screenshot shows the clock, not the band, at X Y
  import -window "$1" "$2" 2>/dev/null || return 1
  colour_other_than "$(pixel "$2" "$3" "$4")" 245,245,245 255,255,255
}

screenshot_at_least_wide() {  # screenshot_at_least_wide WIN FILE WIDTH
  import -window "$1" "$2" 2>/dev/null || return 1
  (($(identify -format '%w' "$2") >= $3))
}

client_size_is() {  # client_size_is WIN WIDTHxHEIGHT
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  [[ ${WIDTH}x${HEIGHT} == "$2" ]]
}

# Whether a fresh screenshot of WIN (FILE) shows each region GEOMETRY as REFERENCE does.
regions_as_in() {  # regions_as_in WIN FILE REFERENCE GEOMETRY...
  local win=$1 file=$2 reference=$3 g
  shift 3
  import -window "$win" "$file" 2>/dev/null || return 1
  for g; do
    [[ $(compare -metric AE -extract "$g" "$reference" "$file" null: 2>&1) == 0 ]] || return 1
  done
}

# Windows tells a window moved to a monitor of another DPI with WM_DPICHANGED;
# the probe sends it as Windows would. The window is made again at 200 % and
# then back at its own scale it shows the same band and clock, pixel for pixel,
# and the page reads back whole.
check_moves_between_monitors() {  # check_moves_between_monitors TAG WIN
  local tag=$1 win=$2 g captions regions
  wine "$probe" dpi 192
  wait_until 20 "$tag: on a 200 % monitor the window is larger" \
    screenshot_at_least_wide "$win" "$shots/$tag-moved-200.png" 1588
  # A monitor scaled beyond 400 % is drawn at 400 %, as on Linux: the middle
  # of the clock lands at 4 x (244, 66), where at 200 % and at 1000 % the band
  # lies. (Windows keeps a window this large to the screen, so its size tells nothing.)
  wine "$probe" dpi 960
  wait_until 20 "$tag: on a 1000 % monitor the page is drawn at 400 %" \
    clock_drawn_at "$win" "$shots/$tag-moved-1000.png" 976 264
  wine "$probe" dpi "$DPI"
  wait_until 20 "$tag: back at its own scale, client area $(sc 794) x $(sc 637)" \
    client_size_is "$win" "$(sc 794)x$(sc 637)"
  regions=("$(sc 120)x$(sc 120)+$(sc 184)+$(sc 24)" "$(sc 794)x$(sc 60)+0+0" "$(sc 240)x$(sc 100)+0+$(sc 100)")
  # Repainted at its own scale once it shows the band and clock as before.
  poll 20 regions_as_in "$win" "$shots/$tag-moved-back.png" "$shots/$tag-result.png" "${regions[@]}"
  captions=$(captions_with_screenshot "$win" "$shots/$tag-moved-back.png")
  for g in "${regions[@]}"; do
    check "$tag: back at its own scale, $g as before" eq \
      "$(compare -metric AE -extract "$g" "$shots/$tag-result.png" "$shots/$tag-moved-back.png" null: 2>&1)" 0
  done
  check_report_reads_back "$shots/$tag-moved-back.png" "$(grep -F '秒' <<<"$captions" | head -n 1)" \
    "$(grep -F '岁了' <<<"$captions" | head -n 1)" "$tag, moved back"
}

# The prefix with substitutes: CJK fonts for the stock GUI font and for the
# default face of the 24-pixel font.
export WINEPREFIX=$work/prefix-substituted
make_wine_prefix "$WINEPREFIX"
cat >"$work/fonts.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS Shell Dlg"="Noto Sans CJK SC"
"MS Shell Dlg 2"="Noto Sans CJK SC"
"Tahoma"="Noto Sans CJK SC"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="AR PL UMing CN"
REG
wine regedit "$work/fonts.reg" >/dev/null 2>&1
wineserver -w
run_flow ""
wineserver -k 2>/dev/null

# A bare prefix, as a new user has it: no font settings, an English locale.
export WINEPREFIX=$work/prefix-bare
LANG=en_US.UTF-8 LC_ALL= make_wine_prefix "$WINEPREFIX"
LANG=en_US.UTF-8 LC_ALL= run_flow bare
wineserver -k 2>/dev/null

# The first prefix at 150 %, on a screen large enough for the window.
stop_x
screen_w=2560 screen_h=1600
start_x "${screen_w}x${screen_h}"
export WINEPREFIX=$work/prefix-substituted
cat >"$work/scale.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Control Panel\Desktop]
"LogPixels"=dword:00000090
REG
wine regedit "$work/scale.reg" >/dev/null 2>&1
wineserver -w
DPI=144
run_flow 144

finish
