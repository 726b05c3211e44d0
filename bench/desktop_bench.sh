#!/usr/bin/env bash
# Whole-process figures of the desktop program beside xclock (which also
# redraws once a second), each on its own Xvfb, in one run:
#   start-up to a mapped window (median of RUNS starts) and the CPU it took
#   the program and its X server (schedstat), peak memory (VmHWM),
#   CPU per tick on the result page over CPU_SECONDS counting the program and
#   its X server (schedstat), and resident memory over MEMORY_SECONDS.
# Usage: bench/desktop_bench.sh [QUILLORA] [RUNS] [CPU_SECONDS] [MEMORY_SECONDS]
# On a scaled screen: BENCH_SCREEN=2560x1600 QUILLORA_SCALE=2 bench/desktop_bench.sh ...
#
# With --a11y, what screen readers cost instead: QUILLORA beside OTHER (another
# build, say main's) in the user's flow (a typed date, Space on 开始计算, Enter
# on the message box, then CPU_SECONDS on the result page), each in its own X
# server and session, under three conditions: no session bus at all; a
# session bus and accessibility bus with no reader (accessibility off); Orca
# running. Peak memory, CPU per tick with the X server, threads, wake-ups:
# medians of ROUNDS rounds.
# Usage: bench/desktop_bench.sh --a11y QUILLORA OTHER [CPU_SECONDS] [ROUNDS]
set -uo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == --a11y ]]; then
  exec bash bench/desktop_a11y_flow.sh --compare "${@:2}"
fi
program=$(realpath "${1:-build/app/quillora}")
runs=${2:-11}
cpu_seconds=${3:-60}
memory_seconds=${4:-600}
source tests/x11/lib.sh

source bench/lib.sh
for who in quillora xclock; do watched_server "$who" "${BENCH_SCREEN:-1366x768}"; done
cleanup() { kill "${servers[@]}" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }  # nanoseconds on the CPU
name_of() { [[ $1 == quillora ]] && echo '^Quillora$' || echo '^xclock$'; }
start_cmd() { [[ $1 == quillora ]] && echo "$program ${2:-}" || echo "xclock -update 1"; }


# Milliseconds from start to the window being mapped, then VmHWM in kB, then
# the CPU milliseconds of the program and of its X server from the start to
# 1.5 s after the mapping (the first paint included).
start_once() {  # start_once WHO
  local who=$1 t0 t1 pid x0
  export DISPLAY=${DISPLAY_OF[$who]}
  x0=$(cpu_ns "${XVFB_OF[$who]}")
  t0=$(date +%s%N)
  $(start_cmd "$who") >/dev/null 2>&1 &
  pid=$!
  wait_mapped "$who" || { echo "$who never mapped its window on $DISPLAY" >&2; exit 1; }
  t1=$(date +%s%N)
  sleep 1.5
  echo "$(((t1 - t0) / 1000000)) $(awk '/VmHWM/ {print $2}' "/proc/$pid/status")" \
    "$(($(cpu_ns "$pid") / 1000000)) $((($(cpu_ns "${XVFB_OF[$who]}") - x0) / 1000000))"
  kill "$pid"
  wait "$pid" 2>/dev/null
}

declare -A START PEAK START_CPU START_XCPU
# One start each first, not counted: xev is surely listening after it, and the
# files both read are in the page cache.
for who in quillora xclock; do start_once "$who" >/dev/null; done
for _ in $(seq "$runs"); do
  for who in quillora xclock; do start_once "$who" >>"/tmp/bench-$$-$who"; done  # interleaved: same noise for both
done
for who in quillora xclock; do
  START[$who]=$(cut -d' ' -f1 "/tmp/bench-$$-$who" | median)
  PEAK[$who]=$(cut -d' ' -f2 "/tmp/bench-$$-$who" | median)
  START_CPU[$who]=$(cut -d' ' -f3 "/tmp/bench-$$-$who" | median)
  START_XCPU[$who]=$(cut -d' ' -f4 "/tmp/bench-$$-$who" | median)
  rm -f "/tmp/bench-$$-$who"
done

# Both running at once on the result page and the clock face.
declare -A PID
for who in quillora xclock; do
  export DISPLAY=${DISPLAY_OF[$who]}
  $(start_cmd "$who" 19900615) >/dev/null 2>&1 &  # the date opens the result page at once
  PID[$who]=$!
  wait_for_window "$(name_of "$who")" >/dev/null
done
sleep 2
declare -A CPU0 CPU1 XCPU0 XCPU1
for who in quillora xclock; do CPU0[$who]=$(cpu_ns "${PID[$who]}"); XCPU0[$who]=$(cpu_ns "${XVFB_OF[$who]}"); done
sleep "$cpu_seconds"
for who in quillora xclock; do CPU1[$who]=$(cpu_ns "${PID[$who]}"); XCPU1[$who]=$(cpu_ns "${XVFB_OF[$who]}"); done
declare -A TICK OWN
for who in quillora xclock; do
  OWN[$who]=$(awk -v a="${CPU0[$who]}" -v b="${CPU1[$who]}" -v s="$cpu_seconds" 'BEGIN {printf "%.3f", (b - a) / 1e6 / s}')
  TICK[$who]=$(awk -v a="${CPU0[$who]}" -v b="${CPU1[$who]}" -v c="${XCPU0[$who]}" -v d="${XCPU1[$who]}" -v s="$cpu_seconds" \
    'BEGIN {printf "%.3f", (b - a + d - c) / 1e6 / s}')
done

printf '%-34s %12s %12s %8s\n' "" quillora "xclock -update 1" ratio
printf '%-34s %12s %12s %8s\n' "CPU per tick, program + X (ms)" "${TICK[quillora]}" "${TICK[xclock]}" "$(ratio "${TICK[quillora]}" "${TICK[xclock]}")"
printf '%-34s %12s %12s %8s\n' "  of which the program (ms)" "${OWN[quillora]}" "${OWN[xclock]}" "$(ratio "${OWN[quillora]}" "${OWN[xclock]}")"
printf '%-34s %12s %12s %8s\n' "peak memory VmHWM (kB, median)" "${PEAK[quillora]}" "${PEAK[xclock]}" "$(ratio "${PEAK[quillora]}" "${PEAK[xclock]}")"
printf '%-34s %12s %12s %8s\n' "start to mapped (ms, median of $runs)" "${START[quillora]}" "${START[xclock]}" "$(ratio "${START[quillora]}" "${START[xclock]}")"
printf '%-34s %12s %12s %8s\n' "  CPU of the start, program (ms)" "${START_CPU[quillora]}" "${START_CPU[xclock]}" "$(ratio "${START_CPU[quillora]}" "${START_CPU[xclock]}")"
printf '%-34s %12s %12s %8s\n' "  CPU of the start, X server (ms)" "${START_XCPU[quillora]}" "${START_XCPU[xclock]}" "$(ratio "${START_XCPU[quillora]}" "${START_XCPU[xclock]}")"

if ((memory_seconds > 0)); then
  echo "resident memory (kB) every $((memory_seconds / 10)) s over $memory_seconds s:"
  for i in $(seq 0 10); do
    printf '  %4d s  quillora %6s  xclock %6s\n' $((i * memory_seconds / 10)) \
      "$(awk '/VmRSS/ {print $2}' "/proc/${PID[quillora]}/status")" "$(awk '/VmRSS/ {print $2}' "/proc/${PID[xclock]}/status")"
    [[ $i -lt 10 ]] && sleep $((memory_seconds / 10))
  done
fi
kill "${PID[@]}" 2>/dev/null
