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
  check "$where: a paint of the seconds line for each of the $seconds whole seconds" \
    ge "$(wc -l <"$paints")" "$seconds"
  steps=$(awk 'NR > 1 && $2 != last + 1 { printf "%s: %s after %s; ", $1, $2, last } { last = $2 }' "$paints")
  check "$where: the seconds line steps by exactly one at every paint" eq "$steps" ""
  check "$where: every paint shows the second it is painted in" \
    eq "$(awk '{ print $2 - int($1) }' "$paints" | sort -u | wc -l)" 1
  phases=$(awk '{ s = int($1); printf "%.1f\n", ($1 - s) * 1000 }' "$paints" | sort -n |
    awk '{ p[NR] = $1 } END { if (NR) print p[1], p[int((NR + 1) / 2)], p[NR] }')
  echo "    $where: $(wc -l <"$paints") paints, ms after the turn of the second: min/median/max ${phases// //}"
  check "$where: painted soon after the turn of the second (median within 150 ms)" \
    test -n "$phases" -a "$(awk '{ print ($2 <= 150) }' <<<"$phases")" = 1
  rm -f "$paints"
}

# run_ticks SECONDS: lets the program tick SECONDS idle, then SECONDS with both
# cores busy; prints "FROM MID TO" (epoch seconds) for check_ticks.
run_ticks() {
  local from mid to
  from=$EPOCHREALTIME
  sleep "$1"
  mid=$EPOCHREALTIME
  stress-ng --cpu 2 --timeout "$1s" >/dev/null 2>&1
  to=$EPOCHREALTIME
  echo "$from $mid $to"
}
