# Checks on the ticks of a desktop program, read from its caption log
# (QUILLORA_CAPTION_LOG): every paint of the seconds line (标签6) with the wall
# clock when it was painted. Source after lib.sh.

# seconds_paints LOG FROM TO: "STAMP COUNT" for each paint of 标签6 stamped in [FROM, TO)
seconds_paints() {
  awk -F'\t' -v from="$2" -v to="$3" '$2 == "标签6" && $1 >= from && $1 < to {
    c = $3; sub(/ 秒.*/, "", c); sub(/.*\\n/, "", c); print $1, c }' "$1"
}

# check_ticks LOG FROM TO WHERE: over the run from FROM to TO (epoch seconds),
# the seconds line steps by exactly one at every paint, each paint lies in the
# wall-clock second it shows (the count less the paint's second never
# changes), every second of the run is painted, and the paints come soon after
# the turn of the second (median within 150 ms; aimed at 30 ms).
check_ticks() {
  local log=$1 from=$2 to=$3 where=$4 paints seconds steps phases
  paints=$(mktemp)
  seconds_paints "$log" "$from" "$to" >"$paints"
  seconds=$(awk -v a="$from" -v b="$to" 'BEGIN { print int(b) - int(a) - 1 }')
  # A second missing where the machine itself stood still (see run_ticks) is
  # told, not counted: no timer can tick while nothing runs.
  steps=$(awk -v stalls="${STALLS:-/dev/null}" -v excused_file="$paints.excused" '
    BEGIN { while ((getline line < stalls) > 0) { split(line, f, " "); from[++n] = f[1]; to[n] = f[2] } }
    NR > 1 && $2 != last + 1 {
      excused = $2 > last + 1
      for (c = last + 1; c < $2 && excused; c++) {
        s = c - ($2 - int($1)); hit = 0  # the wall-clock second that count belongs to
        for (i = 1; i <= n; i++) if (from[i] < s + 1 && to[i] > s) hit = 1
        excused = hit
      }
      if (excused) for (c = last + 1; c < $2; c++) printf "    (%s: %s after %s, while the machine stood still)\n", $1, $2, last > excused_file
      else printf "%s: %s after %s; ", $1, $2, last
    }
    { last = $2 }' "$paints")
  touch "$paints.excused"
  sort -u "$paints.excused"
  check "$where: the seconds line steps by exactly one at every paint" eq "$steps" ""
  check "$where: a paint of the seconds line for each of the $seconds whole seconds" \
    ge $(($(wc -l <"$paints") + $(wc -l <"$paints.excused"))) "$seconds"
  check "$where: every paint shows the second it is painted in" \
    eq "$(awk '{ print $2 - int($1) }' "$paints" | sort -u | wc -l)" 1
  phases=$(awk '{ s = int($1); printf "%.1f\n", ($1 - s) * 1000 }' "$paints" | sort -n |
    awk '{ p[NR] = $1 } END { if (NR) print p[1], p[int((NR + 1) / 2)], p[NR] }')
  echo "    $where: $(wc -l <"$paints") paints, ms after the turn of the second: min/median/max ${phases// //}"
  check "$where: painted soon after the turn of the second (median within 150 ms)" \
    test -n "$phases" -a "$(awk '{ print ($2 <= 150) }' <<<"$phases")" = 1
  rm -f "$paints" "$paints.excused"
}

# watch_stalls SECONDS: sleeps SECONDS in steps of 0.1 s and appends to
# $STALLS each wake-up that came more than 0.6 s after the one before, as
# "FROM TO": the machine stood still (a shared machine swapping or starved),
# which this shell suffered as much as the program.
watch_stalls() {
  local last now end
  last=${EPOCHREALTIME/./}  # microseconds
  end=$((last + $1 * 1000000))
  while ((last < end)); do
    sleep 0.1
    now=${EPOCHREALTIME/./}
    ((now - last > 600000)) && echo "${last:0:-6}.${last: -6} ${now:0:-6}.${now: -6}" >>"$STALLS"
    last=$now
  done
}

# run_ticks SECONDS: lets the program tick SECONDS idle, then SECONDS with both
# cores busy; prints "FROM MID TO" (epoch seconds) for check_ticks.
STALLS=$(mktemp)
run_ticks() {
  local from mid to stress
  from=$EPOCHREALTIME
  watch_stalls "$1"
  mid=$EPOCHREALTIME
  stress-ng --cpu 2 --timeout "$1s" >/dev/null 2>&1 &
  stress=$!
  watch_stalls "$1"
  wait "$stress"
  to=$EPOCHREALTIME
  echo "$from $mid $to"
}

# ticking_window [TIMEOUT_S]: waits for the program's window (10 s unless
# given) and two seconds more for its first ticks; the test ends when it never shows.
ticking_window() {
  wait_for_window '^Quillora$' "${1:-10}" >/dev/null || { echo "not ok - the window never appeared"; exit 1; }
  sleep 2
}

# idle_then_busy LOG PID SECONDS: the program PID, writing its captions to
# LOG, ticks SECONDS idle and as many with both cores busy, each second once
# (check_ticks); then Esc ends it.
idle_then_busy() {
  local from mid to
  read -r from mid to < <(run_ticks "$3")
  check_ticks "$1" "$from" "$mid" "idle"
  check_ticks "$1" "$mid" "$to" "both cores busy"
  escape_ends_program "$2" "Esc ends the program"
}

plus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a + b }'; }  # plus A B: epoch seconds A + B
