#!/usr/bin/env bash
# The Linux program under a headless GNOME Shell (Debian 13), started as the
# shell's launcher starts it: from its desktop file. The shell matches the
# window to that file (its app-id), the window maps focused with its title
# bar (libdecor's) drawn active before any key, the keyboard reaches the
# result page, Esc ends the program with exit code 0; at the monitor's SCALE.
# Usage: gnome_test.sh QUILLORA QUILLORA_HEADLESS SCREENSHOT_DIR DESKTOP_FILE [SCALE]   (SCALE 1)
# Needs root: the shell runs with a system bus, no network and no seats of its own.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
headless=$(realpath "$2")
shots=$(realpath -m "$3")  # the shell writes screenshots where it is told, from its own folder
desktop_file=$(realpath "$4")
scale=${5:-1}
export DPI=$((96 * scale))
source "$here/lib.sh"
tag=gnome-$((100 * scale))

case ${QUILLORA_GNOME_STAGE:-} in
  "")  # the namespaces: mounts and a system bus that go when the test ends
    command -v gnome-shell >/dev/null || skip "gnome-shell is missing (scripts/deps.sh test, on Debian 13)"
    [[ $(ldd "$program") =~ libfltk\.so\.1\.[4-9] ]] || skip "the program is built on FLTK 1.3, which has no Wayland"
    for tool in dbus-daemon dbus-run-session gsettings gio tesseract /usr/bin/python3; do
      command -v "$tool" >/dev/null || skip "$tool is missing (scripts/deps.sh test)"
    done
    [[ $(id -u) == 0 ]] || skip "the shell's system bus and namespaces need root"
    mkdir -p "$shots"
    exec env QUILLORA_GNOME_STAGE=system unshare --mount --net --propagation private -- bash "$0" "$@"
    ;;
  system)
    # With no logind, the shell's login code would take the seats' folder for one.
    [[ -d /run/systemd ]] && mount -t tmpfs tmpfs /run/systemd
    mkdir -p /run/dbus && mount -t tmpfs tmpfs /run/dbus
    dbus-daemon --system --fork --nopidfile || { echo "not ok - no system bus"; exit 1; }
    work=$(mktemp -d)
    chmod 755 "$work"
    export HOME=$work XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
      XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/share:/usr/local/share:/usr/share
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
    QUILLORA_GNOME_STAGE=session QUILLORA_GNOME_WORK=$work dbus-run-session -- bash "$0" "$@"
    status=$?
    rm -rf "$work"
    exit $status
    ;;
esac

work=$QUILLORA_GNOME_WORK
shell_pid=""
stop_shell() {
  [[ -n ${GNOME_PID:-} ]] && kill "$GNOME_PID" 2>/dev/null && wait "$GNOME_PID" 2>/dev/null
  [[ -n $shell_pid ]] && kill "$shell_pid" 2>/dev/null && wait "$shell_pid" 2>/dev/null
}
trap stop_shell EXIT
# gnome CMD...: one command of gnome_shell.py, its answer printed; status 1 on an error.
gnome() {
  local reply
  echo "$*" >&"${GNOME[1]}" && read -r -t 30 -u "${GNOME[0]}" reply || { echo "no answer to $*"; return 1; }
  echo "$reply"
  [[ -z ${QUILLORA_DEBUG:-} ]] || echo "gnome $* -> ${reply:0:300}" >&2
  [[ $reply != error* && $reply != "no answer"* ]]
}

# The installed desktop file, but for the program it starts: this build's, at
# a fixed time, its exit code kept.
mkdir -p "$work/share/applications"
cat >"$work/run.sh" <<RUN
#!/bin/sh
faketime '2024-03-01 10:00:00' "$program" 2>"$work/stderr.txt"
echo \$? >"$work/exit-code"
RUN
chmod +x "$work/run.sh"
sed "s|^Exec=.*|Exec=$work/run.sh|" "$desktop_file" >"$work/share/applications/$(basename "$desktop_file")"
app_id=$(basename "$desktop_file")

# The monitor holds 1600 x 1000 logical pixels at either scale.
gnome-shell --headless --wayland --no-x11 --virtual-monitor $((1600 * scale))x$((1000 * scale)) \
  --wayland-display=quillora-gnome >"$work/shell.log" 2>&1 &
shell_pid=$!
export WAYLAND_DISPLAY=quillora-gnome
poll 60 gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop --object-path /org/gnome/Mutter/RemoteDesktop ||
  { tail -n 30 "$work/shell.log"; echo "not ok - the shell never started"; exit 1; }
coproc GNOME { exec /usr/bin/python3 "$here/gnome_shell.py" 2>&1; }
GNOME_PID=$!
read -r -t 30 -u "${GNOME[0]}" reply && [[ $reply == ready ]] || { echo "not ok - gnome_shell.py: $reply"; exit 1; }
((scale == 1)) || check "the monitor at scale $scale" gnome scale "$scale"
# The shell starts in its overview, which Esc leaves.
overview_left() { [[ $(gnome ready?) == yes ]]; }
# A key in its first moments may be lost: Esc again until the shell says so.
for _ in $(seq 20); do
  overview_left && break
  gnome key Escape >/dev/null
  poll 1 overview_left
done
check "the shell's overview left" overview_left

gio launch "$work/share/applications/$app_id"

# window_facts: the shell's facts of the window titled "Quillora", as "KEY=VALUE" lines.
window_facts() {
  local json
  json=$(gnome windows) || return 1
  /usr/bin/python3 -c '
import json, re, sys
for w in json.loads(sys.stdin.read()):
    if re.fullmatch(sys.argv[1], w.get("title", "")):
        for k in ("app-id", "has-focus", "width", "height", "wm-class"):
            print(f"{k}={w.get(k)}")
        break
' "${1:-Quillora}" <<<"$json" | grep .
}
window_mapped() { ! window_facts | grep -qx 'width=0'; }  # listed from its first commit, sized once mapped
poll 30 window_facts && poll 30 window_mapped || { cat "$work/stderr.txt"; echo "not ok - the window never mapped"; exit 1; }
facts=$(window_facts)
fact() { sed -n "s/^$1=//p" <<<"$facts"; }
check "$tag: the shell matches the window to its desktop file" eq "$(fact app-id)" "$app_id"
check "$tag: the window has the focus at launch" eq "$(fact has-focus)" True
echo "    the shell's facts: $(tr '\n' ' ' <<<"$facts")"

# import -window WIN FILE, as the page checks take screenshots: the focused
# window's content (below its title bar), at the scale's pixels.
import() {
  gnome shot "$3.full.png" >/dev/null || return 1
  convert "$3.full.png" +repage -gravity South -crop "$(sc 794)x$(sc 637)+0+0" +repage "$3" && rm -f "$3.full.png"
}
# titlebar FILE: the title bar on a screenshot of the whole screen, the
# height the shell gives the window above its content. The shell centres the
# first window: its content found on that column by its top rows.
titlebar() {
  local tmp=$1.tmp y
  import -window win "$tmp.content.png" && gnome screen "$tmp.screen.png" >/dev/null || return 1
  convert "$tmp.screen.png" -crop "$(sc 794)x$(sc 1000)+$(sc $(((1600 - 794) / 2)))+0" +repage "$tmp.strip.png"
  convert "$tmp.content.png" -crop "$(sc 794)x$(sc 120)+0+0" +repage "$tmp.top.png"
  y=$(compare -metric AE -subimage-search "$tmp.strip.png" "$tmp.top.png" null: 2>&1 | sed -n 's/.* @ [0-9]*,\([0-9]*\)$/\1/p')
  [[ -n $y ]] && ((y >= $(sc "$title_height"))) &&
    convert "$tmp.screen.png" -crop "$(sc 794)x$(sc "$title_height")+$(sc $(((1600 - 794) / 2)))+$((y - $(sc "$title_height")))" \
      +repage "$1"
  local status=$?
  rm -f "$tmp".*.png
  return $status
}
# A title bar drawn active has its title in dark text, a backdrop one in grey.
title_active() { (($(convert "$1" -colorspace gray -format '%[fx:int(255*minima)]' info:) < 80)); }

poll 10 window_drawn win "$shots/$tag-first-paint.png"
check "$tag: the window's content is drawn at $(sc 794) x $(sc 637)" \
  eq "$(identify -format '%wx%h' "$shots/$tag-first-paint.png")" "$(sc 794)x$(sc 637)"
# The shell gives sizes in logical pixels, or in the device's where the
# monitor's scale is a whole one (mutter's framebuffer unscaled).
title_height=$(($(fact height) - 637))
[[ $(fact width) == "$(sc 794)" ]] && title_height=$((($(fact height) - $(sc 637)) / scale))
check "$tag: a title bar above the content (libdecor's plugin)" ge "$title_height" 20
titlebar "$shots/$tag-titlebar.png"
check "$tag: the title bar drawn active at launch, before any key" title_active "$shots/$tag-titlebar.png"

poll 10 entry_page_shown win "$shots/$tag-entry.png"
check_entry_page "$shots/$tag-entry.png"
gnome type 19a900615 >/dev/null
wait_until 10 "$tag: typed digits show in the box" digits_typed win "$shots/$tag-typed.png"
gnome key Tab >/dev/null
gnome key space >/dev/null
box_open() { window_facts 'Quillora.+' >/dev/null; }
no_box() { ! box_open; }
wait_until 30 "$tag: Tab and Space on 开始计算 open the message box" box_open
gnome key Return >/dev/null
wait_until 10 "$tag: Enter closes the message box" no_box
wait_until 30 "$tag: the result page is drawn" result_page_shown win "$shots/$tag-result.png"
# Back from the box, the title bar is active again without a key.
titlebar "$shots/$tag-titlebar-after.png"
check "$tag: the title bar active again after the message box" title_active "$shots/$tag-titlebar-after.png"
scratch=$(mktemp -d)
check_result_page "$shots/$tag-result.png" "$scratch"
expected_pages "$headless" 19900615 '2024-03-01 10:00:00' 120 >"$scratch/expected"
check_page_reads_as_one_of "$shots/$tag-result.png" "$scratch/expected" "$tag"
rm -rf "$scratch" "$shots/$tag-typed.png"

gnome key Escape >/dev/null
wait_until 10 "$tag: Esc ends the program" test -s "$work/exit-code"
check "$tag: with exit code 0" eq "$(cat "$work/exit-code" 2>/dev/null)" 0
check "the program reported nothing" test -z "$(grep '^quillora' "$work/stderr.txt")"
finish
