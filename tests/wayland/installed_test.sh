#!/usr/bin/env bash
# The installed desktop package under GNOME Shell (at scale 1 and 2) and KWin,
# as a user meets it: the program apt installed, launched from the desktop
# file apt installed. Run in the Debian 13 lane once its packages are built
# and installed; the same tests run in the build tree against the build's
# program elsewhere.
# Usage: installed_test.sh QUILLORA_HEADLESS SCREENSHOT_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
headless=${1:?usage: installed_test.sh QUILLORA_HEADLESS SCREENSHOT_DIR}
shots=${2:?usage: installed_test.sh QUILLORA_HEADLESS SCREENSHOT_DIR}
program=/usr/bin/quillora
entry=/usr/share/applications/com.quillora.Quillora.desktop
[[ -x $program && -f $entry ]] || { echo "not ok - the desktop package is not installed ($program, $entry)"; exit 1; }
[[ $(ldd "$program") =~ libfltk\.so\.1\.[4-9] ]] || { echo "ok - skipped: FLTK 1.3 has no Wayland"; exit 0; }
status=0
for run in "gnome_test.sh 1" "gnome_test.sh 2" "kwin_test.sh"; do
  read -r test scale <<<"$run"
  echo "--- $test ${scale:-}"
  # shellcheck disable=SC2086 # no scale for KWin
  bash "$here/$test" "$program" "$headless" "$shots" "$entry" $scale
  code=$?
  # A skip (77) is a failure here: the lane has everything these tests need.
  ((code == 0)) || { echo "not ok - $test ${scale:-}: exit code $code"; status=1; }
done
exit $status
