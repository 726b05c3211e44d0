#!/usr/bin/env bash
# The desktop programs' clocks over minutes, idle and with both cores busy:
# the seconds line shows every second once, painted just after the second
# turns. The Linux program and, when this build made it, the Windows program
# under Wine tick side by side, each on an X server of its own, through the
# same idle and busy minutes. Then each program's clock is set and set back.
# Usage: tick_test.sh QUILLORA WORK_DIR [SECONDS [QUILLORA_EXE PROBE_EXE WHY_NO_WINDOWS]]
#   (SECONDS idle, as many loaded; 60)
set -uo pipefail
program=$1 work=$(realpath -m "$2") seconds=${3:-60}
exe=${4:-} probe=${5:-} why_no_windows=${6:-}
mkdir -p "$work"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/ticks.sh"
command -v stress-ng >/dev/null || { echo "not ok - stress-ng is missing (scripts/deps.sh test)"; exit 1; }
libfaketime=$(faketime_library) || { echo "not ok - libfaketime is missing (scripts/deps.sh test)"; exit 1; }
if [[ -z $why_no_windows ]]; then
  if [[ ! -f $exe || ! -f $probe ]]; then
    why_no_windows="the Windows program was not built"
  elif ! command -v wine >/dev/null; then
    why_no_windows="wine is not installed (scripts/deps.sh windows)"
  fi
fi
[[ -z $why_no_windows ]] || echo "# the Windows program's clock: skipped: $why_no_windows"

xservers=()
stop_all() {
  [[ -z $why_no_windows ]] && DISPLAY=$windows_display wineserver -k 2>/dev/null
  for XVFB_PID in "${xservers[@]}"; do stop_x; done
}
trap stop_all EXIT
start_x
linux_display=$DISPLAY xservers+=("$XVFB_PID")
if [[ -z $why_no_windows ]]; then
  exe=$(realpath "$exe") probe=$(realpath "$probe")
  start_x
  windows_display=$DISPLAY xservers+=("$XVFB_PID")
  wine_environment "$work/prefix-ticks"
  make_wine_prefix "$WINEPREFIX"
fi

# --- Both programs through the same idle and busy minutes.
linux_log=$work/captions-linux.log
: >"$linux_log"
DISPLAY=$linux_display QUILLORA_CAPTION_LOG=$linux_log "$program" 19900615 &
linux_pid=$!
DISPLAY=$linux_display ticking_window
if [[ -z $why_no_windows ]]; then
  windows_log=$work/captions-windows.log
  : >"$windows_log"
  DISPLAY=$windows_display QUILLORA_CAPTION_LOG=$(winepath -w "$windows_log" 2>/dev/null) \
    wine "$exe" 19900615 >/dev/null 2>&1 &
  windows_pid=$!
  DISPLAY=$windows_display ticking_window 30
fi
read -r from mid to < <(run_ticks "$seconds")
check_ticks "$linux_log" "$from" "$mid" "linux, idle"
check_ticks "$linux_log" "$mid" "$to" "linux, both cores busy"
DISPLAY=$linux_display escape_ends_program "$linux_pid" "linux: Esc ends the program"
if [[ -z $why_no_windows ]]; then
  check_ticks "$windows_log" "$from" "$mid" "windows, idle"
  check_ticks "$windows_log" "$mid" "$to" "windows, both cores busy"
  DISPLAY=$windows_display escape_ends_program "$windows_pid" "windows: Esc ends the program"
fi

# --- The clocks set and set back. Each program's clock comes from libfaketime,
# which reads the offset from a file at every reading; the timers' own clock
# (monotonic) is left alone.
fake=$work/clock-offset

# Linux: set back an hour, then forward again. Each time the next tick shows
# the new time and the ticks go on, one a second; a timer aimed an hour ahead
# must not wait for it.
echo "+0" >"$fake"
log=$work/captions-linux-clock-set.log
: >"$log"
DISPLAY=$linux_display LD_PRELOAD=$libfaketime FAKETIME_TIMESTAMP_FILE=$fake FAKETIME_NO_CACHE=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 QUILLORA_CAPTION_LOG=$log "$program" 19900615 &
pid=$!
DISPLAY=$linux_display ticking_window
settled=$EPOCHREALTIME
sleep 2.5
back=$EPOCHREALTIME
echo "-1h" >"$fake"
sleep 3
forward=$EPOCHREALTIME
echo "+0" >"$fake"
sleep 3
end=$EPOCHREALTIME
check_ticks "$log" "$settled" "$back" "linux, before the clock is set"
check_ticks "$log" "$(plus "$back" -3599.95)" "$(plus "$forward" -3600)" "linux, set back an hour"
check_ticks "$log" "$(plus "$forward" 0.05)" "$end" "linux, set forward again"
DISPLAY=$linux_display escape_ends_program "$pid" "linux: Esc ends it"
[[ -z $why_no_windows ]] || finish

# Windows: set an hour forward the way Windows does it: the new time, then
# WM_TIMECHANGE to every window (the probe does both, 0.3 to 0.5 s into a
# second). The page shows the new time at once, in that same second, not at
# the next turn. Then it is set back an hour with no message at all: the
# timer, aimed an hour ahead now, must not wait for it.
export DISPLAY=$windows_display
echo "+0" >"$fake"
log=$work/captions-windows-clock-set.log
: >"$log"
LD_PRELOAD=$libfaketime FAKETIME_TIMESTAMP_FILE=$fake FAKETIME_NO_CACHE=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 QUILLORA_CAPTION_LOG=$(winepath -w "$log" 2>/dev/null) \
  wine "$exe" 19900615 >/dev/null 2>&1 &
pid=$!
ticking_window 30
settled=$EPOCHREALTIME
sleep 2
forward=$(wine "$probe" settime "$(winepath -w "$fake" 2>/dev/null)" "+1h" | tr -d '\r')
sleep 3
back=$EPOCHREALTIME
echo "+0" >"$fake"
sleep 3
end=$EPOCHREALTIME
check "windows: the probe set the clock" test -n "$forward"
check_ticks "$log" "$settled" "$forward" "windows, before the clock is set"
first=$(seconds_paints "$log" "$(plus "$forward" 3600)" "$(plus "$end" 3600)" | head -n 1)
check "windows: set forward, the page shows the new time in the same second (WM_TIMECHANGE)" \
  test -n "$first" -a "$(awk -v f="$forward" '{ print int($1 - 3600) == int(f) }' <<<"$first")" = 1
check_ticks "$log" "$(plus "$forward" 3600.05)" "$(plus "$back" 3600)" "windows, an hour ahead"
check_ticks "$log" "$(plus "$back" 0.05)" "$end" "windows, set back an hour, no message"
escape_ends_program "$pid" "windows: Esc ends it"
finish
