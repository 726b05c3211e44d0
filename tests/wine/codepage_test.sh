#!/usr/bin/env bash
# The code page conversion cases of the unit test, on the Win32 API's
# converter under Wine (a console program: no display needed).
# Usage: codepage_test.sh CODEPAGE_PROBE_EXE WORK_DIR [WHY_NOT]
# Exits 77 (skipped) with the reason when there is no probe of this build or no Wine.
set -uo pipefail
skip() { echo "skipped: $1"; exit 77; }
[[ -z ${3:-} ]] || skip "$3"
[[ -f $1 ]] || skip "$1 was not built"
command -v wine >/dev/null || skip "wine is not installed (scripts/deps.sh windows)"
probe=$(realpath "$1") work=$(realpath -m "$2")
mkdir -p "$work"
export WINEPREFIX=$work/prefix-codepage WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null' EXIT
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
timeout 120 wine "$probe" 2>"$work/codepage-stderr.log" | tr -d '\r' | tee "$work/codepage.log"
code=${PIPESTATUS[0]}
[[ $code == 0 && $(tail -n 1 "$work/codepage.log") == "0 failed" ]]
