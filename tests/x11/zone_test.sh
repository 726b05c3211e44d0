#!/usr/bin/env bash
# The Linux program follows a change of time zone at its next tick, without a
# restart. The machine's own zone is left alone: the test runs in a private
# mount namespace, where zone files are bind-mounted over /etc/localtime.
# Usage: zone_test.sh QUILLORA WORK_DIR
# Exits 77 (skipped) with the reason where no private mount namespace can be made.
set -uo pipefail
program=$(realpath "$1") work=$(realpath -m "$2")
source "$(dirname "$0")/lib.sh"
if [[ -z ${QUILLORA_PRIVATE_MOUNTS:-} ]]; then
  unshare -m --propagation private true 2>/dev/null ||
    skip "no private mount namespace here (unshare -m needs root or CAP_SYS_ADMIN)"
  [[ -e /etc/localtime ]] || skip "/etc/localtime is missing (Debian's tzdata makes it)"
  QUILLORA_PRIVATE_MOUNTS=1 exec unshare -m --propagation private "$BASH" "$0" "$@"
fi
mkdir -p "$work"
source "$(dirname "$0")/ticks.sh"
start_x
trap stop_x EXIT

# Zones far apart, each a copy of its own, so that every mount is a new file.
zone_a=Asia/Shanghai zone_b=America/New_York
cp "/usr/share/zoneinfo/$zone_a" "$work/zone-a"
cp "/usr/share/zoneinfo/$zone_b" "$work/zone-b"
mount --bind "$work/zone-a" /etc/localtime || skip "cannot bind-mount over /etc/localtime"
log=$work/captions-zone.log
: >"$log"
env -u TZ QUILLORA_CAPTION_LOG="$log" "$program" 19900615 &
pid=$!
wait_for_window '^Quillora$' >/dev/null || { echo "not ok - the window never appeared"; exit 1; }
sleep 1.5  # the first paints come with the window, not with ticks
settled=$EPOCHREALTIME
sleep 2
before=$EPOCHREALTIME
mount --bind "$work/zone-b" /etc/localtime
changed=$EPOCHREALTIME
sleep 3.2
after=$EPOCHREALTIME

# The count less the paint's second is the zone's offset from UTC, give or
# take a constant: it moves by the difference of the two zones' offsets.
offsets() { seconds_paints "$log" "$1" "$2" | awk '{ print $2 - int($1) }' | sort -u | tr '\n' ' '; }
utc_offset() {  # seconds east of UTC now, in zone $1
  local z
  z=$(TZ=$1 date +%z)
  echo $(((${z:0:1}1) * (10#${z:1:2} * 3600 + 10#${z:3:2} * 60)))
}
old=$(offsets "$settled" "$before")
new=$(offsets "$(awk -v c="$changed" 'BEGIN { printf "%.6f", c + 0.05 }')" "$after")
check "before the change one offset" test "$(wc -w <<<"$old")" -eq 1
check "after the change one offset, every tick" test "$(wc -w <<<"$new")" -eq 1
check "the ticks after the change count in the new zone" \
  eq "$((${new// /} - ${old// /}))" "$(($(utc_offset "$zone_b") - $(utc_offset "$zone_a")))"
first=$(seconds_paints "$log" "$changed" "$after" | head -n 1)
check "the next tick already shows it (painted within 1.1 s of the change)" \
  test -n "$first" -a "$(awk -v c="$changed" '{ print ($1 - c <= 1.1) }' <<<"$first")" = 1
escape_ends_program "$pid" "Esc ends the program"
finish
