#!/usr/bin/env bash
# The Windows program's clock under Wine over minutes, idle and with both
# cores busy: the seconds line shows every second once, painted just after the
# second turns.
# Usage: tick_test.sh QUILLORA_EXE WORK_DIR [WHY_NOT] [SECONDS]   (SECONDS idle, as many loaded; 60)
# Exits 77 (skipped) with the reason when there is no .exe of this build or no Wine.
set -uo pipefail
skip() { echo "skipped: $1"; exit 77; }
[[ -z ${3:-} ]] || skip "$3"
[[ -f $1 ]] || skip "$1 was not built"
command -v wine >/dev/null || skip "wine is not installed (scripts/deps.sh windows)"
exe=$(realpath "$1") work=$(realpath -m "$2") seconds=${4:-60}
mkdir -p "$work"
source "$(dirname "$0")/../x11/lib.sh"
source "$(dirname "$0")/../x11/ticks.sh"
command -v stress-ng >/dev/null || { echo "not ok - stress-ng is missing (scripts/deps.sh test)"; exit 1; }
start_x
export WINEPREFIX=$work/prefix-ticks WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null; stop_x' EXIT
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
echo disable >"$WINEPREFIX/.update-timestamp"

log=$work/captions-windows.log
: >"$log"
QUILLORA_CAPTION_LOG=$(winepath -w "$log" 2>/dev/null) wine "$exe" 19900615 >/dev/null 2>&1 &
pid=$!
wait_for_window '^Quillora$' 30 >/dev/null || { echo "not ok - the window never appeared"; exit 1; }
sleep 2
read -r from mid to < <(run_ticks "$seconds")
check_ticks "$log" "$from" "$mid" "idle"
check_ticks "$log" "$mid" "$to" "both cores busy"
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
wait "$pid"
check "Esc ends the program with exit code 0" eq "$?" 0
echo "$FAILURES failed"
exit $((FAILURES > 0))
