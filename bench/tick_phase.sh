#!/usr/bin/env bash
# The tick phase of a desktop program: how long after the wall clock's second
# turns the seconds line (标签6) is painted. Every paint named in the paint log
# (QUILLORA_PAINT_LOG, here a pipe) is stamped with the wall clock as it
# arrives, so any build can be measured, also one from before the caption log.
# Usage: bench/tick_phase.sh linux|wine PROGRAM SECONDS [stress] [WORK_DIR]
#   stress: both cores busy meanwhile (stress-ng --cpu 2)
# Prints the number of paints, the phase in ms (min, median, max) and how many
# whole seconds of the run had no paint or more than one.
set -uo pipefail
kind=$1 program=$(realpath "$2") seconds=$3 load=${4:-} work=$(realpath -m "${5:-/tmp/tick-phase-$$}")
mkdir -p "$work"
source "$(dirname "$0")/../tests/x11/lib.sh"
start_x
fifo=$work/paints.fifo stamped=$work/paints.stamped
rm -f "$fifo"
mkfifo "$fifo"
# Bash's own clock, no process per line: the stamp is taken as the line arrives
# (the Windows program ends its lines with CR LF).
(while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "${line%$'\r'}"; done <"$fifo" >"$stamped") &
reader=$!
exec 7<>"$fifo"  # keeps the pipe open until the end, whoever opens it
cleanup() {
  [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null
  [[ -n ${stress:-} ]] && kill "$stress" 2>/dev/null
  [[ $kind == wine ]] && wineserver -k 2>/dev/null
  exec 7>&-
  wait 2>/dev/null
  stop_x
}
trap cleanup EXIT
case $kind in
  linux)
    QUILLORA_PAINT_LOG=$fifo "$program" 19900615 &
    pid=$!
    ;;
  wine)
    wine_environment "$work/prefix"
    [[ -d $WINEPREFIX ]] || make_wine_prefix "$WINEPREFIX"
    QUILLORA_PAINT_LOG=$(winepath -w "$fifo" 2>/dev/null) wine "$program" 19900615 >/dev/null 2>&1 &
    pid=$!
    ;;
  *) echo "usage: $0 linux|wine PROGRAM SECONDS [stress] [WORK_DIR]" >&2; exit 2 ;;
esac
wait_for_window '^Quillora$' 30 >/dev/null || { echo "the window never appeared" >&2; exit 1; }
sleep 3  # start-up paints are not ticks
from=$(date +%s.%N)
[[ $load == stress ]] && { stress-ng --cpu 2 --timeout "${seconds}s" >/dev/null 2>&1 & stress=$!; }
sleep "$seconds"
to=$(date +%s.%N)
awk -v from="$from" -v to="$to" '$2 == "标签6" && $1 >= from && $1 < to { s = int($1); printf "%d %.1f\n", s, ($1 - s) * 1000 }' \
  "$stamped" >"$work/phases"
[[ -s $work/phases ]] || { echo "no paints of 标签6" >&2; exit 1; }
read -r n lo mid hi < <(sort -k2,2n "$work/phases" | awk '{ p[NR] = $2 } END { print NR, p[1], p[int((NR + 1) / 2)], p[NR] }')
read -r empty doubled < <(awk -v first="${from%.*}" -v last="${to%.*}" '{ per[$1]++ }
  END { for (s = first + 1; s < last; s++) { if (!(s in per)) e++; else if (per[s] > 1) d++ } print e + 0, d + 0 }' "$work/phases")
echo "paints $n  phase ms min $lo median $mid max $hi  seconds without a paint $empty, with two or more $doubled"
