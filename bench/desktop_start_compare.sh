#!/usr/bin/env bash
# Start-up of several builds of the desktop program beside xclock, each on its
# own Xvfb, their starts interleaved so that all share the machine's noise:
# milliseconds to a mapped window, peak memory (VmHWM), what it holds 1 s
# after the mapping in pages of files (RssFile: fonts and libraries, which
# other programs mapping the same files share) and of its own (RssAnon), and
# the program's CPU by then, medians of RUNS starts. A command may begin with
# VAR=value words (a FONTCONFIG_FILE, say).
# Usage: bench/desktop_start_compare.sh RUNS COMMAND...
#   e.g. bench/desktop_start_compare.sh 21 /tmp/before/quillora build/app/quillora
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:?usage: desktop_start_compare.sh RUNS COMMAND...}
shift
commands=("$@" "xclock -update 1")
source tests/x11/lib.sh

source bench/lib.sh
for i in "${!commands[@]}"; do watched_server "$i"; done
work=$(mktemp -d)
cleanup() { kill "${servers[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

start_once() {  # start_once INDEX: "ms peak-kB cpu-ms file-kB anon-kB"
  local i=$1 t0 t1 pid
  export DISPLAY=${DISPLAY_OF[$i]}
  t0=$(date +%s%N)
  # shellcheck disable=SC2086  # the command's words, split on purpose
  env ${commands[$i]} >/dev/null 2>&1 &
  pid=$!
  wait_mapped "$i" || { echo "never mapped a window: ${commands[$i]}" >&2; exit 1; }
  t1=$(date +%s%N)
  sleep 1
  echo "$(((t1 - t0) / 1000000)) $(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")" \
    "$(($(awk '{print $1}' "/proc/$pid/schedstat") / 1000000))" \
    "$(awk '/^(RssFile|RssAnon):/ {kb[$1] = $2} END {print kb["RssFile:"], kb["RssAnon:"]}' "/proc/$pid/status")"
  kill "$pid"
  wait "$pid" 2>/dev/null
}

for i in "${!commands[@]}"; do start_once "$i" >/dev/null; done  # not counted: files cached, xev listening
for _ in $(seq "$runs"); do
  for i in "${!commands[@]}"; do start_once "$i" >>"$work/$i"; done
done
clock=$(cut -d' ' -f1 "$work/$((${#commands[@]} - 1))" | median)
printf '%-60s %10s %8s %12s %10s %12s %12s\n' "median of $runs starts" "start (ms)" "/xclock" "VmHWM (kB)" "CPU (ms)" \
  "RssFile (kB)" "RssAnon (kB)"
for i in "${!commands[@]}"; do
  start=$(cut -d' ' -f1 "$work/$i" | median)
  printf '%-60s %10s %8s %12s %10s %12s %12s\n' "${commands[$i]}" "$start" \
    "$(awk -v a="$start" -v b="$clock" 'BEGIN {printf "%.2fx", a / b}')" \
    "$(cut -d' ' -f2 "$work/$i" | median)" "$(cut -d' ' -f3 "$work/$i" | median)" \
    "$(cut -d' ' -f4 "$work/$i" | median)" "$(cut -d' ' -f5 "$work/$i" | median)"
done
