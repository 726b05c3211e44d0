#!/usr/bin/env bash
# The Linux program's clock over minutes, idle and with both cores busy: the
# seconds line shows every second once, painted just after the second turns.
# Then the clock set back an hour and forward again.
# Usage: tick_test.sh QUILLORA WORK_DIR [SECONDS]   (SECONDS idle, as many loaded; 60)
set -uo pipefail
program=$1 work=$2 seconds=${3:-60}
mkdir -p "$work"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/ticks.sh"
command -v stress-ng >/dev/null || { echo "not ok - stress-ng is missing (scripts/deps.sh test)"; exit 1; }
start_x
trap stop_x EXIT
log=$work/captions-linux.log
: >"$log"
QUILLORA_CAPTION_LOG=$log "$program" 19900615 &
pid=$!
ticking_window
idle_then_busy "$log" "$pid" "$seconds"

# The clock set back an hour, then forward again: each time the next tick
# shows the new time and the ticks go on, one a second; a timer aimed an hour
# ahead must not wait for it. The program's clock comes from libfaketime,
# which reads the offset from a file at every reading; the timers' own clock
# (monotonic) is left alone.
fake=$work/clock-offset
echo "+0" >"$fake"
log=${log%.log}-clock-set.log
: >"$log"
libfaketime=$(faketime_library) || { echo "not ok - libfaketime is missing (scripts/deps.sh test)"; exit 1; }
LD_PRELOAD=$libfaketime FAKETIME_TIMESTAMP_FILE=$fake FAKETIME_NO_CACHE=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 QUILLORA_CAPTION_LOG=$log "$program" 19900615 &
pid=$!
ticking_window
settled=$EPOCHREALTIME
sleep 2.5
back=$EPOCHREALTIME
echo "-1h" >"$fake"
sleep 3
forward=$EPOCHREALTIME
echo "+0" >"$fake"
sleep 3
end=$EPOCHREALTIME
check_ticks "$log" "$settled" "$back" "before the clock is set"
check_ticks "$log" "$(plus "$back" -3599.95)" "$(plus "$forward" -3600)" "set back an hour"
check_ticks "$log" "$(plus "$forward" 0.05)" "$end" "set forward again"
escape_ends_program "$pid" "Esc ends it"
finish
