#!/usr/bin/env bash
# The Linux program's clock over minutes, idle and with both cores busy: the
# seconds line shows every second once, painted just after the second turns.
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
wait_for_window '^Quillora$' >/dev/null || { echo "not ok - the window never appeared"; exit 1; }
sleep 2
read -r from mid to < <(run_ticks "$seconds")
check_ticks "$log" "$from" "$mid" "idle"
check_ticks "$log" "$mid" "$to" "both cores busy"
xdotool key Escape
wait "$pid"
check "Esc ends the program with exit code 0" eq "$?" 0
echo "$FAILURES failed"
exit $((FAILURES > 0))
