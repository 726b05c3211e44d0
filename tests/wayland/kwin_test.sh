#!/usr/bin/env bash
# The Linux program under KWin (Debian 13), nested in a headless sway, started
# from its desktop file: KWin matches the window to that file, draws its own
# title bar (Breeze) active at launch and inactive behind the message box,
# the keyboard reaches the result page, Esc ends the program with exit code
# 0, and so does a click on the title bar's close button.
# Keys go to KWin through its fake input (kwin_keys.py), the pointer to sway,
# whose only window is KWin's: KWin passes it on. Screenshots are sway's
# (grim); the window's facts are KWin's own, printed by a KWin script.
# Usage: kwin_test.sh QUILLORA QUILLORA_HEADLESS SCREENSHOT_DIR DESKTOP_FILE
# Needs root: a PID namespace, so that nothing it starts outlives it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
headless=$(realpath "$2")
shots=$(realpath -m "$3")
desktop_file=$(realpath "$4")
source "$here/lib.sh"
tag=kwin-100

case ${QUILLORA_KWIN_STAGE:-} in
  "")
    need_wayland "$program"
    for tool in kwin_wayland dbus-run-session gdbus gio tesseract faketime; do
      command -v "$tool" >/dev/null || skip "$tool is missing (scripts/deps.sh test, on Debian 13)"
    done
    [[ $(id -u) == 0 ]] || skip "the test's PID namespace needs root"
    mkdir -p "$shots"
    exec env QUILLORA_KWIN_STAGE=session unshare --mount --net --pid --fork --mount-proc --propagation private \
      -- dbus-run-session -- bash "$0" "$@"
    ;;
esac

work=$(mktemp -d)
kwin_pid=""
stop_all() {
  [[ -n ${KEYS_PID:-} ]] && kill "$KEYS_PID" 2>/dev/null && wait "$KEYS_PID" 2>/dev/null
  [[ -n ${keys_in:-} ]] && exec {keys_in}>&- {keys_out}<&-
  [[ -n $kwin_pid ]] && kill "$kwin_pid" 2>/dev/null && wait "$kwin_pid" 2>/dev/null
  stop_sway
  [[ -z ${QUILLORA_DEBUG:-} ]] || cp "$work/kwin.log" "$shots/$tag-kwin.log"
  rm -rf "$work"
}
trap stop_all EXIT
start_sway 1 && check "a pointer device for the session" start_pointer || { echo "not ok - no sway"; exit 1; }
# KWin's own settings, not the machine's user's: no animations, so that a
# window is drawn whole once it maps, and no dimming of a window behind its
# dialog; the screenshots read both.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"
printf '[KDE]\nAnimationDurationFactor=0\n' >"$XDG_CONFIG_HOME/kdeglobals"
printf '[Plugins]\ndialogparentEnabled=false\n' >"$XDG_CONFIG_HOME/kwinrc"
# The desktop file as installed, its command this program at a fixed time,
# found first on the PATH of the shell (which hides an entry whose command it
# cannot find) and of the launcher.
app_id=$(basename "$desktop_file")
entry=$(entry_for_test "$desktop_file" "$program" "$work") || { echo "not ok - no desktop file to launch"; exit 1; }
export PATH=$work/bin:$PATH
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES='kwin_scripting.debug=true' \
  kwin_wayland --socket quillora-kwin --no-lockscreen --no-global-shortcuts >"$work/kwin.log" 2>&1 &
kwin_pid=$!
kwin_up() { gdbus introspect --session --dest org.kde.KWin --object-path /Scripting >/dev/null; }
wait_until 30 "KWin starts, nested in sway" kwin_up || { tail -n 20 "$work/kwin.log"; exit 1; }
# keys COMMAND: one command of kwin_keys.py, answered once KWin has the keys.
# Through two pipes: bash keeps one coprocess at a time, and sway's pointer is one.
mkfifo "$work/keys.in" "$work/keys.out"
WAYLAND_DISPLAY=quillora-kwin python3 "$here/kwin_keys.py" <"$work/keys.in" >"$work/keys.out" 2>&1 &
KEYS_PID=$!
exec {keys_in}>"$work/keys.in" {keys_out}<"$work/keys.out"
read -r -t 10 -u "$keys_out" reply && [[ $reply == ready ]] || { echo "not ok - kwin_keys.py: $reply"; exit 1; }
keys() { echo "$*" >&"$keys_in" && read -r -t 10 -u "$keys_out" reply && [[ $reply == done ]]; }
# Where sway shows KWin's output: its only window, tiled over the whole screen.
read -r kx ky _ < <(wait_for_wayland_window '.' 30) || { echo "not ok - KWin's output never mapped in sway"; exit 1; }

# kwin_facts REGEX: KWin's facts of the first window whose caption matches,
# one line: "DESKTOP_FILE ACTIVE FX FY FW FH CX CY CW CH" (its frame and its
# content, in KWin's pixels). A script prints them to KWin's log, each run
# under its own number, then an end mark.
kwin_facts() {  # called in subshells too: its runs counted in a file
  local n script reply
  n=$(($(cat "$work/runs" 2>/dev/null || echo 0) + 1))
  echo "$n" >"$work/runs"
  script=$work/facts-$n.js
  cat >"$script" <<JS
for (const w of workspace.windowList()) {
  if (/^(?:$1)\$/.test(w.caption)) {
    const f = w.frameGeometry, c = w.clientGeometry;
    print("FACT $n", w.desktopFileName, w.active, f.x, f.y, f.width, f.height, c.x, c.y, c.width, c.height);
    break;
  }
}
print("FACT $n END");
JS
  reply=$(gdbus call --session --dest org.kde.KWin --object-path /Scripting \
    --method org.kde.kwin.Scripting.loadScript "$script" "facts$n") || return 1
  gdbus call --session --dest org.kde.KWin --object-path "/Scripting/Script${reply//[^0-9]/}" \
    --method org.kde.kwin.Script.run >/dev/null || return 1
  poll 10 grep -qa "FACT $n END" "$work/kwin.log"
  gdbus call --session --dest org.kde.KWin --object-path /Scripting \
    --method org.kde.kwin.Scripting.unloadScript "facts$n" >/dev/null
  sed -n "s/.*FACT $n \\(.*[^D]\\)\$/\\1/p" "$work/kwin.log" | grep -v END | grep .
}
active_in_kwin() { [[ $(kwin_facts Quillora | cut -d' ' -f2) == true ]]; }
box_open() { kwin_facts 'Quillora.+' >/dev/null; }
no_box() { ! box_open; }
launch() {  # launch: the program started from its desktop file, as the launcher does
  rm -f "$work/exit-code"
  WAYLAND_DISPLAY=quillora-kwin XDG_DATA_DIRS=$work/share:/usr/share gio launch "$entry" ||
    return 1
  wait_until 30 "$tag: the window maps active, no key pressed" active_in_kwin ||
    { kwin_facts Quillora; cat "$work/stderr.txt"; return 1; }
  read -r desktop _ fx fy fw fh cx cy cw ch < <(kwin_facts Quillora)
  win="$((kx + cx)) $((ky + cy)) $cw $ch"  # the content on sway's screen, as lib.sh's shot takes it
}
exited() {  # exited WHAT: the program ended, with exit code 0
  wait_until 10 "$tag: $1 ends the program" test -s "$work/exit-code" &&
    check "$tag: $1: exit code 0" eq "$(cat "$work/exit-code")" 0
}
# the_bar FILE: KWin's title bar over the window's content.
the_bar() { shot "$((kx + fx)) $((ky + fy)) $fw $((cy - fy))" "$1"; }
# Breeze's bar with its title written on it. Breeze draws it the same here
# whether the window is active or not: which is, is KWin's word.
darkest() {  # the middle half, away from the rounded corners
  convert "$1" -gravity center -crop 50%x100%+0+0 +repage -colorspace gray -format '%[fx:int(255*minima)]' info:
}
bar_drawn() { the_bar "$1" && (($(darkest "$1") < 80)); }
main_inactive() { [[ $(kwin_facts Quillora | cut -d' ' -f2) == false ]]; }

launch || exit 1
check "$tag: KWin matches the window to its desktop file" eq "$desktop.desktop" "$app_id"
check "$tag: the content keeps its size" eq "${cw}x$ch" 794x637
check "$tag: KWin's title bar above the content, no second one" test $((cy - fy)) -ge 20 -a "$fh" -le $((637 + 60))
poll 10 window_drawn "$win" "$shots/$tag-first-paint.png"
wait_until 10 "$tag: KWin's title bar drawn at launch" bar_drawn "$shots/$tag-titlebar.png"

poll 10 entry_page_shown "$win" "$shots/$tag-entry.png"
check_entry_page "$shots/$tag-entry.png"
shot "$((kx + fx)) $((ky + fy)) $fw $fh" "$shots/$tag-window.png"  # with its title bar, for the README
keys type 19a900615
wait_until 10 "$tag: typed digits show in the box" digits_typed "$win" "$shots/$tag-typed.png"
keys key Tab
keys key space
wait_until 30 "$tag: Tab and Space on 开始计算 open the message box" box_open
wait_until 10 "$tag: the window inactive behind the message box" main_inactive
keys key Return
wait_until 10 "$tag: Enter closes the message box" no_box
wait_until 30 "$tag: the result page is drawn" result_page_shown "$win" "$shots/$tag-result.png"
wait_until 10 "$tag: the window active again, no key pressed" active_in_kwin
scratch=$(mktemp -d)
check_result_page "$shots/$tag-result.png" "$scratch"
expected_pages "$headless" 19900615 '2024-03-01 10:00:00' 120 >"$scratch/expected"
check_page_reads_as_one_of "$shots/$tag-result.png" "$scratch/expected" "$tag"
rm -rf "$scratch" "$shots/$tag-typed.png" "$shots/$tag-first-paint.png"
keys key Escape
exited Esc

# Breeze's close button, the last dark mark at the bar's right end, clicked
# once Breeze draws it under the pointer (a red disc).
close_button() {  # close_button BAR: "X Y" of the close button's middle on the bar
  local h=$((cy - fy)) end=$((2 * (cy - fy)))
  convert "$1" -crop "${end}x$h+$((fw - end))+0" +repage -colorspace gray -threshold 50% -negate \
    -format '%@\n' info: | sed -n 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\1 \2 \3 \4/p' |
    { read -r w h x y && echo $((fw - end + x + w / 2)) $((y + h / 2)); }
}
colour_share() {  # per thousand: pixels of a strong colour, on a bar of greys
  convert "$1" -colorspace HSL -channel G -separate +channel -threshold 50% -format '%[fx:int(1000*mean)]' info:
}
close_hovered() { the_bar "$shots/$tag-close.png" && (($(colour_share "$shots/$tag-close.png") > 0)); }
if launch && wait_until 10 "$tag: KWin's title bar drawn" bar_drawn "$shots/$tag-close.png"; then
  read -r bx by < <(close_button "$shots/$tag-close.png")
  pointer move $((kx + fx + bx)) $((ky + fy + by)) &&
    wait_until 10 "$tag: the close button drawn under the pointer" close_hovered && pointer click
  exited "the title bar's close button"
fi
check "the program reported nothing" test -z "$(grep '^quillora' "$work/stderr.txt")"
finish
