#!/usr/bin/env bash
# The screen reader figures of bench/desktop_bench.sh --a11y (see there).
# --compare NEW OLD [SECONDS] [ROUNDS]: the whole comparison; --flow runs inside it.
set -uo pipefail
cd "$(dirname "$0")/.."
source tests/x11/lib.sh
source tests/a11y/session.sh
source bench/median.sh

# One program in one condition, in the current session: writes
# "cpu_ms_per_tick own_ms_per_tick wakeups_per_s threads peak_kB" to WORK/result
# (the session's services print to standard output).
flow() {  # flow PROGRAM CONDITION SECONDS XVFB_PID WORK
  local program=$1 condition=$2 seconds=$3 xvfb=$4 work=$5 pid win
  case $condition in
    bus) /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=0 & ;;
    orca)
      /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 &
      speech-dispatcher -s -t 0 >/dev/null 2>&1 &
      trap "kill $! 2>/dev/null" EXIT  # it would outlive the session bus
      ;;
  esac
  sleep 1
  "$program" &
  pid=$!
  win=$(LC_ALL=C.UTF-8 wait_for_window '^Quillora$' 20) || { echo "no window" >&2; return 1; }
  LC_ALL=C.UTF-8 xdotool windowfocus --sync "$win"
  if [[ $condition == orca ]]; then
    orca -u "$work/orca-settings" >/dev/null 2>&1 &
    trap "kill -9 $! 2>/dev/null; $(trap -p EXIT | sed "s/^trap -- '//; s/' EXIT$//")" EXIT
    sleep 5
  fi
  xdotool type --delay 150 19900615
  sleep 0.5
  xdotool key Tab
  sleep 0.5
  xdotool key space
  LC_ALL=C.UTF-8 wait_for_window '^Quillora.+' 20 >/dev/null
  sleep 1
  xdotool key Return
  sleep 2
  local c0 x0 w0 c1 x1 w1
  c0=$(cpu "$pid") x0=$(cpu "$xvfb") w0=$(wakeups "$pid")
  sleep "$seconds"
  c1=$(cpu "$pid") x1=$(cpu "$xvfb") w1=$(wakeups "$pid")
  awk -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v w="$((w1 - w0))" -v s="$seconds" \
      -v t="$(ls "/proc/$pid/task" | wc -l)" -v m="$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")" \
      'BEGIN {printf "%.3f %.3f %.1f %d %d\n", (c + x) / 1e6 / s, c / 1e6 / s, w / s, t, m}' >"$work/result"
  kill "$pid"
  wait "$pid" 2>/dev/null
}
cpu() { awk '{s += $1} END {print s}' /proc/"$1"/task/*/schedstat; }  # ns, all threads
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'; }

if [[ ${1:-} == --flow ]]; then
  shift
  flow "$@"
  exit
fi

# --compare: both programs at once, each in its own X server and session.
[[ $# -ge 3 ]] || { echo "usage: bench/desktop_bench.sh --a11y QUILLORA OTHER [CPU_SECONDS]" >&2; exit 2; }
new=$(realpath "$2")
old=$(realpath "$3")
seconds=${4:-60}
rounds=${5:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_one() {  # run_one PROGRAM CONDITION OUT
  local dir
  dir=$(mktemp -d -p "$work")
  (
    private_session "$dir"
    capture_speech "$dir/spoken.txt"
    start_x
    trap stop_x EXIT
    if [[ $2 == none ]]; then
      flow "$1" none "$seconds" "$XVFB_PID" "$dir"
    else
      dbus-run-session -- bash "$0" --flow "$1" "$2" "$seconds" "$XVFB_PID" "$dir"
    fi
  ) >/dev/null 2>&1
  cp "$dir/result" "$3" 2>/dev/null || : >"$3"
}
for round in $(seq "$rounds"); do
  for condition in none bus orca; do
    run_one "$new" "$condition" "$work/new" &
    run_one "$old" "$condition" "$work/old" &
    wait
    for who in new old; do
      read -r line <"$work/$who" && echo "$condition $who $line" >>"$work/all"
    done
  done
done
echo "medians of $rounds rounds, $seconds s on the result page each; new: $new, old: $old"
printf '%-24s %-4s %9s %9s %9s %8s %9s\n' condition prog "ms/tick" "own ms" "wakeup/s" threads "peak kB"
for condition in none bus orca; do
  for who in new old; do
    col() { awk -v c="$condition" -v w="$who" -v k="$1" '$1 == c && $2 == w {print $k}' "$work/all" | median; }
    printf '%-24s %-4s %9s %9s %9s %8s %9s\n' \
      "$(case $condition in none) echo "no session bus" ;; bus) echo "bus, accessibility off" ;; orca) echo "Orca running" ;; esac)" \
      "$who" "$(col 3)" "$(col 4)" "$(col 5)" "$(col 6)" "$(col 7)"
  done
done
