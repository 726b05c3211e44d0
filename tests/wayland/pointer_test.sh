#!/usr/bin/env bash
# The Linux program on Wayland driven by the pointer, with no X server: under
# a headless compositor at the output scale SCALE, a click on the hint hides
# it, a click on 开始计算 and one on the message box's 确定 reach the result
# page, 未来 and its 确定 ask the desktop's browser (through xdg-open) for
# the page's address, 返回 brings the entry page back.
# Usage: pointer_test.sh QUILLORA HOST SCREENSHOT_DIR [SCALE]   (SCALE 2)
set -uo pipefail
program=$(realpath "$1")
host=$2
shots=$3
scale=${4:-2}
export DPI=$((96 * scale))
source "$(dirname "$0")/lib.sh"
need_wayland "$program"
command -v xdg-open >/dev/null || skip "xdg-open is missing (scripts/deps.sh run)"
mkdir -p "$shots"
tag=wayland-pointer-$((100 * scale))
work=$(mktemp -d)
trap 'stop_sway; rm -rf "$work"' EXIT

# The browser xdg-open picks from $BROWSER, with nothing of a desktop
# environment around (empty XDG folders, no desktop named): it only writes
# down the address it was given.
mkdir -p "$work/xdg"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$work/urls.txt" >"$work/browser"
chmod +x "$work/browser"
start_wayland_session "$scale" --pointer "$work/stderr.txt" \
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
  XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS="$work/xdg" XDG_CONFIG_HOME="$work/xdg" XDG_CONFIG_DIRS="$work/xdg" \
  BROWSER="$work/browser" "$program"
poll 10 entry_page_shown "$win" "$work/entry.png"

# click_box WHAT: the program's message box opened; a click on its 确定 (one
# button, centred, its middle 31 pixels above the box's lower edge) closes it.
click_box() {
  local box bw bh
  box=$(wait_for_wayland_window '^Quillora.+' 30)
  check "$tag: $1 opens its message box" test -n "$box"
  [[ -n $box ]] || return 1
  poll 10 window_drawn "$box" "$shots/$tag-message-box.png"
  read -r _ _ bw bh <<<"$box"
  click_at "$box" $((bw / 2)) $((bh - 31))
  wait_until 10 "$tag: a click on 确定 closes the message box of $1" no_wayland_window '^Quillora.+'
}

# The clicks' places are the X11 tests', in logical pixels.
click_at "$win" 200 340
wait_until 10 "$tag: a click on the hint hides it" hint_gone "$win" "$work/hint-gone.png"
wtype -s 300 -d 60 19900615
wait_until 10 "$tag: typed digits show in the box" digits_typed "$win" "$work/typed.png"
click_at "$win" 397 416
click_box 开始计算
wait_until 30 "$tag: the result page is drawn" result_page_shown "$win" "$shots/$tag-result.png"
click_at "$win" 168 600
click_box 未来
wait_until 10 "$tag: xdg-open hands the browser an address" test -s "$work/urls.txt"
check "$tag: the page's address, https://$host/quillora/future.php?date_time=19900615, once" \
  eq "$(cat "$work/urls.txt" 2>/dev/null)" "https://$host/quillora/future.php?date_time=19900615"
click_at "$win" 397 592
wait_until 10 "$tag: a click on 返回 brings the entry page" title_shown "$win" "$work/back.png"
key Escape
if poll 10 process_gone "$pid"; then
  wait "$pid"
  check "$tag: Esc ends the program with exit code 0" eq "$?" 0
else
  kill "$pid"
  check "$tag: Esc ends the program within 10 s" false
fi
check "the program reported nothing" test -z "$(grep '^quillora' "$work/stderr.txt")"
finish
