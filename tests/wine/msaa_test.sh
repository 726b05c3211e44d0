#!/usr/bin/env bash
# What a screen reader on Windows gets from the program's window (MSAA), under
# Wine. The MSAA probe builds the real window through the Win32 backend in its
# own process and reads every control back as it goes through both pages, a
# refused date and the message box. Then the real program, read from another
# process as a screen reader reads it: the entry page's names and roles.
# Usage: msaa_test.sh MSAA_PROBE_EXE QUILLORA_EXE WINDOW_PROBE_EXE WORK_DIR [WHY_NOT]
# Exits 77 (skipped) with the reason when there is no probe of this build or no Wine.
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
[[ -z ${5:-} ]] || skip "$5"
[[ -f $1 && -f $2 && -f $3 ]] || skip "$1 was not built"
command -v wine >/dev/null || skip "wine is not installed (scripts/deps.sh windows)"
msaa_probe=$(realpath "$1") exe=$(realpath "$2") probe=$(realpath "$3") work=$(realpath -m "$4")
mkdir -p "$work"
source "$(dirname "$0")/../x11/lib.sh"
FAILURES=0
start_x
wine_environment "$work/prefix-msaa"
trap 'wineserver -k 2>/dev/null; stop_x' EXIT
make_wine_prefix "$WINEPREFIX"

# The probe prints its own checks and ends the program itself; the limit only
# guards against a hang.
timeout 120 wine "$msaa_probe" 2>"$work/msaa-stderr.log" | tr -d '\r' | tee "$work/msaa.log" | grep -v '^#'
code=${PIPESTATUS[0]}
check "the probe ran to its end with no failed check" eq "$code,$(tail -n 1 "$work/msaa.log")" "0,0 failed"

wine "$exe" >/dev/null 2>&1 &
pid=$!
if wait_for_window '^Quillora$' 30 >/dev/null; then
  wait_until 10 "the real window's controls read" eval '[[ $(wine "$probe" msaa | tr -d "\r" | tee "$work/msaa-exe.log" | wc -l) == 13 ]]'
  # Roles: 40 graphic, 41 static text, 42 editable text, 43 push button.
  for line in "42 出生日期,如19860121" "41 出生日期,如19860121" "43 开始计算" "43 返回" "43 未来" "41 你已经存在了"; do
    check "the real program reads \"$line\"" grep -qFx "$line" "$work/msaa-exe.log"
  done
  check "the real program's three pictures are unnamed graphics" eq "$(grep -c '^40 $' "$work/msaa-exe.log")" 3
  escape_ends_program "$pid" "Esc ends the real program"
else
  check "the real program's window appears" false
fi
echo "$FAILURES failed"
exit $((FAILURES > 0))
