#!/usr/bin/env bash
# The Windows program's clock under Wine over minutes, idle and with both
# cores busy: the seconds line shows every second once, painted just after the
# second turns. Then the clock set forward and back.
# Usage: tick_test.sh QUILLORA_EXE PROBE_EXE WORK_DIR [WHY_NOT] [SECONDS]   (SECONDS idle, as many loaded; 60)
# Exits 77 (skipped) with the reason when there is no .exe of this build or no Wine.
set -uo pipefail
source "$(dirname "$0")/../x11/lib.sh"
[[ -z ${4:-} ]] || skip "$4"
[[ -f $1 && -f $2 ]] || skip "$1 was not built"
command -v wine >/dev/null || skip "wine is not installed (scripts/deps.sh windows)"
exe=$(realpath "$1") probe=$(realpath "$2") work=$(realpath -m "$3") seconds=${5:-60}
mkdir -p "$work"
source "$(dirname "$0")/../x11/ticks.sh"
command -v stress-ng >/dev/null || { echo "not ok - stress-ng is missing (scripts/deps.sh test)"; exit 1; }
start_x
wine_environment "$work/prefix-ticks"
trap 'wineserver -k 2>/dev/null; stop_x' EXIT
make_wine_prefix "$WINEPREFIX"

log=$work/captions-windows.log
: >"$log"
QUILLORA_CAPTION_LOG=$(winepath -w "$log" 2>/dev/null) wine "$exe" 19900615 >/dev/null 2>&1 &
pid=$!
ticking_window 30
idle_then_busy "$log" "$pid" "$seconds"

# The clock set an hour forward, the way Windows does it: the new time, then
# WM_TIMECHANGE to every window (the probe does both, 0.3 to 0.5 s into a
# second). The page shows the new time at once, in that same second, not at
# the next turn. Then it is set back an hour with no message at all: the timer,
# aimed an hour ahead now, must not wait for it. The program's clock comes
# from libfaketime, which reads the offset from a file at every reading; the
# timers' own clock (monotonic) is left alone.
fake=$work/clock-offset
echo "+0" >"$fake"
log=${log%.log}-clock-set.log
: >"$log"
faketime=$(faketime_library) || { echo "not ok - libfaketime is missing (scripts/deps.sh test)"; exit 1; }
LD_PRELOAD=$faketime FAKETIME_TIMESTAMP_FILE=$fake FAKETIME_NO_CACHE=1 \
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
check "the probe set the clock" test -n "$forward"
check_ticks "$log" "$settled" "$forward" "before the clock is set"
first=$(seconds_paints "$log" "$(plus "$forward" 3600)" "$(plus "$end" 3600)" | head -n 1)
check "set forward, the page shows the new time in the same second (WM_TIMECHANGE)" \
  test -n "$first" -a "$(awk -v f="$forward" '{ print int($1 - 3600) == int(f) }' <<<"$first")" = 1
check_ticks "$log" "$(plus "$forward" 3600.05)" "$(plus "$back" 3600)" "an hour ahead"
check_ticks "$log" "$(plus "$back" 0.05)" "$end" "set back an hour, no message"
escape_ends_program "$pid" "Esc ends it"
finish
