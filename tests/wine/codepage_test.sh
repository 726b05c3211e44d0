#!/usr/bin/env bash
# The code page conversion cases of the unit test, on the Win32 API's
# converter under Wine (a console program: no display needed).
# Usage: codepage_test.sh CODEPAGE_PROBE_EXE WORK_DIR [WHY_NOT]
# Exits 77 (skipped) with the reason when there is no probe of this build or no Wine.
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
[[ -z ${3:-} ]] || skip "$3"
[[ -f $1 ]] || skip "$1 was not built"
command -v wine >/dev/null || skip "wine is not installed (scripts/deps.sh windows)"
probe=$(realpath "$1") work=$(realpath -m "$2")
mkdir -p "$work"
wine_environment "$work/prefix-codepage"
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null' EXIT
make_wine_prefix "$WINEPREFIX"
timeout 120 wine "$probe" 2>"$work/codepage-stderr.log" | tr -d '\r' | tee "$work/codepage.log"
code=${PIPESTATUS[0]}
[[ $code == 0 && $(tail -n 1 "$work/codepage.log") == "0 failed" ]]
