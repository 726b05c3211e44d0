#!/usr/bin/env bash
# orca_log (session.sh): which lines of Orca's log belong to a step, read by
# their time-of-day stamps, within a day and in a run across midnight.
# Usage: orca_log_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib.sh"
source "$here/session.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
logged() { orca_log "$@" | sed -n "s/.*SPEECH OUTPUT: '\(.*\)'/\1/p" | tr '\n' ' '; }

# A log: "STAMP WORDS", each a line "STAMP - SPEECH OUTPUT: 'WORDS'".
speech_log() { printf '%s - SPEECH OUTPUT: '\''%s'\''\n' "$@" >"$work/orca.log"; }

printf '%s\n' 'start 10:00:00.000000' 'type 10:00:02.500000' 'close 10:00:05.000000' >"$work/steps.txt"
speech_log 10:00:00.100000 frame 10:00:02.400000 entry 10:00:02.500000 1 10:00:04.999999 2 10:00:05.000000 button
check "within a day: the first step, to when the next began" eq "$(logged start)" "frame entry "
check "within a day: a step from its start, to just before the next" eq "$(logged type)" "1 2 "
check "within a day: the last step, to the end" eq "$(logged close)" "button "
check "within a day: no step named, the last" eq "$(logged)" "button "
check "a step that never began has no lines" eq "$(logged review)" ""

# Across midnight; a stamp a little earlier than the one before (Orca's
# threads) stays in its day.
printf '%s\n' 'start 23:59:58.000000' 'type 23:59:59.500000' 'close 00:00:00.250000' >"$work/steps.txt"
speech_log 23:59:58.100000 frame 23:59:59.600000 1 00:00:00.100000 2 00:00:00.095000 3 00:00:00.300000 button
check "across midnight: the step before it" eq "$(logged start)" "frame "
check "across midnight: the step that spans it" eq "$(logged type)" "1 2 3 "
check "across midnight: the step after it" eq "$(logged close)" "button "
check "across midnight: no step named, the last" eq "$(logged)" "button "
finish
