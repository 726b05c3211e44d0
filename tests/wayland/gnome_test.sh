#!/usr/bin/env bash
# The Linux program under a headless GNOME Shell (Debian 13), started as the
# shell's launcher starts it: from its desktop file. The shell matches the
# window to that file (its app-id), the window maps focused with its title
# bar (libdecor's) drawn active before any key, the keyboard reaches the
# result page, Esc ends the program with exit code 0, and so does the title
# bar's close button; at the monitor's SCALE.
# Every step waits for what the shell reports: its overview gone, the window
# listed, mapped and focused, a screenshot showing what is checked.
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
  "")  # namespaces of its own: its mounts, and every process it starts, end with it
    [[ $(ldd "$program") =~ libfltk\.so\.1\.[4-9] ]] || skip "the program is built on FLTK 1.3, which has no Wayland"
    command -v gnome-shell >/dev/null || skip "gnome-shell is missing (scripts/deps.sh test, on Debian 13)"
    for tool in dbus-daemon dbus-run-session gdbus gio tesseract convert faketime /usr/bin/python3; do
      command -v "$tool" >/dev/null || skip "$tool is missing (scripts/deps.sh test)"
    done
    [[ $(id -u) == 0 ]] || skip "the shell's system bus and namespaces need root"
    mkdir -p "$shots"
    # The test's first process is its namespace's first: when it ends, the
    # kernel ends whatever it left (the buses, the shell's helpers).
    exec env QUILLORA_GNOME_STAGE=system unshare --mount --net --pid --fork --mount-proc --propagation private \
      -- bash "$0" "$@"
    ;;
  system)
    # With no logind, the shell's login code would take the seats' folder for one.
    [[ -d /run/systemd ]] && mount -t tmpfs tmpfs /run/systemd
    mkdir -p /run/dbus && mount -t tmpfs tmpfs /run/dbus
    dbus-daemon --system --nofork --nopidfile &
    bus_pid=$!
    poll 10 test -S /run/dbus/system_bus_socket || { echo "not ok - no system bus"; exit 1; }
    work=$(mktemp -d)
    chmod 755 "$work"
    export HOME=$work XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
      XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/share:/usr/local/share:/usr/share
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
    QUILLORA_GNOME_STAGE=session QUILLORA_GNOME_WORK=$work dbus-run-session -- bash "$0" "$@"
    status=$?
    kill "$bus_pid" && wait "$bus_pid"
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
  [[ -z ${QUILLORA_DEBUG:-} ]] || echo "gnome $* -> ${reply:0:300}" >>"$shots/$tag-gnome.log"
  [[ $reply != error* && $reply != "no answer"* && $reply != unknown* ]]
}

# The desktop file as installed, its command this program at a fixed time,
# found first on the PATH of the shell (which hides an entry whose command it
# cannot find) and of the launcher.
app_id=$(basename "$desktop_file")
entry=$(entry_for_test "$desktop_file" "$program" "$work") || { echo "not ok - no desktop file to launch"; exit 1; }
export PATH=$work/bin:$PATH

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
# The shell starts in its overview, and takes no key of its own until its
# start is over, which it logs. Asked then to leave the overview, it says so
# once the overview is gone.
started() { grep -q 'GNOME Shell started at' "$work/shell.log"; }
wait_until 60 "the shell's start is over" started || { tail -n 30 "$work/shell.log"; exit 1; }
# The monitor's scale changed once the start is over (during it, it stops the start).
((scale == 1)) || check "the monitor at scale $scale" eval 'gnome scale "$scale" >/dev/null'
overview_hidden() { [[ $(gnome overview) == hidden ]]; }
leave_overview() { overview_hidden || { gnome hide-overview >/dev/null; poll 5 overview_hidden; }; }
wait_until 30 "the shell's overview left" leave_overview || exit 1
# The session's keyboard takes keys only a moment after it is made, and drops
# those before: Super until the shell shows its overview, which it then leaves.
overview_shown() { [[ $(gnome overview) == shown ]]; }
keyboard_ready() { gnome key Super >/dev/null && poll 2 overview_shown; }
wait_until 30 "the shell takes the session's keys" keyboard_ready &&
  wait_until 30 "the shell's overview left again" leave_overview || exit 1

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
# Listed from its first commit, sized once mapped, focused as the shell decides.
focused_in_shell() { local f; f=$(window_facts) && grep -qx 'has-focus=True' <<<"$f" && ! grep -qx 'width=0' <<<"$f"; }
box_open() { window_facts 'Quillora.+' >/dev/null; }
no_box() { ! box_open; }
launch() {  # launch: the program started from its desktop file, as the shell's launcher does
  rm -f "$work/exit-code"
  gio launch "$entry" || return 1
  wait_until 30 "$tag: the window maps with the focus, no key pressed" focused_in_shell ||
    { window_facts; cat "$work/stderr.txt"; return 1; }
}
exited() {  # exited WHAT: the program ended, with exit code 0
  wait_until 10 "$tag: $1 ends the program" test -s "$work/exit-code" &&
    check "$tag: $1: exit code 0" eq "$(cat "$work/exit-code")" 0
}

launch || exit 1
facts=$(window_facts)
fact() { sed -n "s/^$1=//p" <<<"$facts"; }
check "$tag: the shell matches the window to its desktop file" eq "$(fact app-id)" "$app_id"
echo "    the shell's facts: $(tr '\n' ' ' <<<"$facts")"
# The shell gives sizes in logical pixels, or in the device's where the
# monitor's scale is a whole one (mutter's framebuffer unscaled).
title_height=$(($(fact height) - 637))
[[ $(fact width) == "$(sc 794)" ]] && title_height=$((($(fact height) - $(sc 637)) / scale))
check "$tag: a title bar above the content (libdecor's plugin)" ge "$title_height" 20

# import -window WIN FILE, as the page checks take screenshots: the focused
# window's content, below its title bar, at the scale's pixels.
import() {
  gnome shot "$3.full.png" >/dev/null || return 1
  convert "$3.full.png" +repage -gravity South -crop "$(sc 794)x$(sc 637)+0+0" +repage "$3" && rm -f "$3.full.png"
}
# titlebar FILE: the title bar, from a screenshot of the whole screen (the
# window's own may leave out what libdecor draws around it), above where the
# window's content lies on it. Its place there, "X Y" of the bar's top left
# in device pixels, in $bar_at.
titlebar() {
  local tmp=$1.tmp at x y
  import -window win "$tmp.content.png" && gnome screen "$tmp.screen.png" >/dev/null &&
    at=$(gnome find "$tmp.screen.png" "$tmp.content.png") || { rm -f "$tmp".*.png; return 1; }
  read -r x y <<<"$at"
  bar_at="$x $((y - $(sc "$title_height")))"
  convert "$tmp.screen.png" -crop "$(sc 794)x$(sc "$title_height")+$x+$((y - $(sc "$title_height")))" +repage "$1"
  local status=$?
  rm -f "$tmp".*.png
  return $status
}
# libdecor's plain (cairo) title bar is near black while its window has the
# focus, dark grey when not; its title and buttons are drawn light on it.
most_common_colour() { convert "$1" -format %c histogram:info:- | sort -rn | sed -n '1s/^ *[0-9]*: *(\([0-9,]*\)).*/\1/p'; }
title_active() { [[ $(most_common_colour "$1") == 8,7,6 ]]; }
title_inactive() { [[ $(most_common_colour "$1") =~ ^48(,48,48)?$ ]]; }  # grey pictures read as one value
# the_bar FILE: the title bar where titlebar last found it, from a screenshot of
# the whole screen: for when another window has the focus, or the content
# ticks (a second may pass between two screenshots).
the_bar() {
  local x y
  read -r x y <<<"$bar_at"
  gnome screen "$1.screen.png" >/dev/null &&
    convert "$1.screen.png" -crop "$(sc 794)x$(sc "$title_height")+$x+$y" +repage "$1"
  local status=$?
  rm -f "$1.screen.png"
  return $status
}
# window_shot FILE: the window with its title bar, from a screenshot of the
# whole screen, where libdecor's bar shows as it does to the user.
window_shot() {
  titlebar "$1.bar.png" || return 1
  local x y
  read -r x y <<<"$bar_at"
  rm -f "$1.bar.png"
  gnome screen "$1.screen.png" >/dev/null &&
    convert "$1.screen.png" -crop "$(sc 794)x$(($(sc 637) + $(sc "$title_height")))+$x+$y" +repage "$1"
  local status=$?
  rm -f "$1.screen.png"
  return $status
}
titlebar_active() { titlebar "$1" && title_active "$1"; }
bar_active() { the_bar "$1" && title_active "$1"; }
bar_inactive() { the_bar "$1" && title_inactive "$1"; }

poll 10 window_drawn win "$shots/$tag-first-paint.png"
check "$tag: the window's content is drawn at $(sc 794) x $(sc 637)" \
  eq "$(identify -format '%wx%h' "$shots/$tag-first-paint.png")" "$(sc 794)x$(sc 637)"
wait_until 10 "$tag: the title bar drawn active at launch, before any key" titlebar_active "$shots/$tag-titlebar.png"

poll 10 entry_page_shown win "$shots/$tag-entry.png"
check_entry_page "$shots/$tag-entry.png"
wait_until 10 "$tag: the window with its title bar, for the README" window_shot "$shots/$tag-window.png"
gnome type 19a900615 >/dev/null
wait_until 10 "$tag: typed digits show in the box" digits_typed win "$shots/$tag-typed.png"
gnome key Tab >/dev/null
gnome key space >/dev/null
wait_until 30 "$tag: Tab and Space on 开始计算 open the message box" box_open
# The main window's bar while the box has the focus: the check above tells the two apart.
wait_until 10 "$tag: the title bar drawn inactive behind the message box" bar_inactive \
  "$shots/$tag-titlebar-behind.png"
gnome key Return >/dev/null
wait_until 10 "$tag: Enter closes the message box" no_box
wait_until 30 "$tag: the result page is drawn" result_page_shown win "$shots/$tag-result.png"
wait_until 10 "$tag: the title bar active again after the message box, no key pressed" bar_active \
  "$shots/$tag-titlebar-after.png"
scratch=$(mktemp -d)
check_result_page "$shots/$tag-result.png" "$scratch"
expected_pages "$headless" 19900615 '2024-03-01 10:00:00' 120 >"$scratch/expected"
check_page_reads_as_one_of "$shots/$tag-result.png" "$scratch/expected" "$tag"
rm -rf "$scratch" "$shots/$tag-typed.png" "$shots/$tag-first-paint.png"

gnome key Escape >/dev/null
exited Esc

# The title bar's close button, the last light mark at the bar's right end,
# clicked once libdecor draws it under the pointer (red), the sign that it
# takes the click. The shell may fold motions that come together into one,
# and libdecor marks the button only on a motion over it, not on the
# pointer's entry: the pointer is moved by a pixel each time until it does.
close_button() {  # close_button BAR: "X Y" of the close button's middle on the bar, in its pixels
  local width=$(sc 794) end=$((3 * $(sc "$title_height") / 2))
  convert "$1" -crop "${end}x$(sc "$title_height")+$((width - end))+0" +repage -colorspace gray -threshold 50% \
    -format '%@\n' info: | sed -n 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\1 \2 \3 \4/p' |
    { read -r w h x y && echo $((width - end + x + w / 2)) $((y + h / 2)); }
}
close_hovered() { the_bar "$shots/$tag-close.png" && (($(count_colour "$shots/$tag-close.png" 251 101 66) > 50)); }
nudge=0
hover_close() {  # hover_close X Y: the pointer to X,Y or a pixel right of it, in turn
  nudge=$((1 - nudge))
  gnome point $(($1 + nudge)) "$2" 1600 1000 >/dev/null && close_hovered
}
if launch && wait_until 10 "$tag: the title bar active" titlebar_active "$shots/$tag-close.png"; then
  read -r bx by <<<"$bar_at"
  read -r cx cy < <(close_button "$shots/$tag-close.png")
  # In logical pixels.
  wait_until 10 "$tag: the close button drawn under the pointer" \
    hover_close $(((bx + cx) / scale)) $(((by + cy) / scale)) && gnome click >/dev/null
  exited "the title bar's close button"
fi

# A small screen: the same monitor at 200 %, 800 x 500 logical pixels, where
# the window at 100 % would run off the bottom. The program draws itself at a
# lower scale of its own, sharp at the monitor's 2: the whole window, title
# bar included, lies on the monitor, and the keys still reach the result page.
if ((scale == 1)); then
  tag=gnome-small
  monitor_at_2() { [[ $(gnome monitor) == 2 ]]; }
  gnome scale 2 >/dev/null
  wait_until 10 "$tag: the shell has the monitor at scale 2 (800 x 500 logical)" monitor_at_2 &&
    wait_until 30 "$tag: the shell's overview left" leave_overview && launch || exit 1
  facts=$(window_facts)
  echo "    the shell's facts: $(tr '\n' ' ' <<<"$facts")"
  # The program's scale, from the content's width in the monitor's pixels
  # (the shell's at a whole scale): a multiple of 8 dpi, as it chooses them.
  DPI=0
  for ((d = 96; d >= 48; d -= 8)); do
    (($(fact width) == 2 * ((2 * 794 * d + 96) / 192))) && { DPI=$((2 * d)); break; }
  done
  check "$tag: drawn at a scale of its own below 100 %, on the monitor's 2 ($((DPI / 2)) dpi)" test "$DPI" -gt 0 -a "$DPI" -lt 192
  # A design length on the screen: in the program's pixels, then doubled.
  sc() { echo $((2 * ((2 * $1 * DPI / 2 + 96) / 192))); }
  title_height=$(($(fact height) - $(sc 637)))
  # Where the content lies on the screen, and the title bar above it.
  window_at() {
    local tmp=$shots/$tag-at
    import -window win "$tmp.content.png" && gnome screen "$tmp.screen.png" >/dev/null &&
      at=$(gnome find "$tmp.screen.png" "$tmp.content.png")
    local status=$?
    rm -f "$tmp".*.png
    return $status
  }
  wait_until 10 "$tag: the window's content found on the screen" window_at
  read -r x y <<<"$at"
  echo "    the window on the 1600 x 1000 screen: $(fact width) x $(fact height) at $x,$((y - title_height))"
  check "$tag: the whole window, title bar included, on the monitor" \
    test "$x" -ge 0 -a $((y - title_height)) -ge 0 -a $((x + $(fact width))) -le 1600 -a $((y + $(sc 637))) -le 1000
  check "$tag: a title bar above the content" ge "$title_height" 40
  poll 10 entry_page_shown win "$shots/$tag-entry.png"
  check_entry_page "$shots/$tag-entry.png"
  gnome type 19a900615 >/dev/null
  wait_until 10 "$tag: typed digits show in the box" digits_typed win "$shots/$tag-typed.png"
  gnome key Tab >/dev/null
  gnome key space >/dev/null
  wait_until 30 "$tag: Tab and Space on 开始计算 open the message box" box_open
  gnome key Return >/dev/null
  wait_until 10 "$tag: Enter closes the message box" no_box
  wait_until 30 "$tag: the result page is drawn" result_page_shown win "$shots/$tag-result.png"
  scratch=$(mktemp -d)
  check_result_page "$shots/$tag-result.png" "$scratch"
  rm -rf "$scratch" "$shots/$tag-typed.png"
  # Its lines as wide as designed, not rounded wider: the age line fills its
  # label to the end and is not cut there.
  check "$tag: the age line reaches the end of its label" \
    ge "$(dark_share "$shots/$tag-result.png" "$(sc 24)" "$(sc 40)" "$(sc 510)" "$(sc 64)")" 3
  check "$tag: the age line is not cut at its last column" \
    eq "$(dark_share "$shots/$tag-result.png" 1 "$(sc 40)" $(($(sc 536) - 1)) "$(sc 64)")" 0
  gnome key Escape >/dev/null
  exited Esc

  # At 150 %, a fractional scale (mutter's scale-monitor-framebuffer), which
  # the compositor announces as 2: the program takes the screen's logical size
  # from xdg-output, not FLTK's count (800 x 500), and draws no smaller than it
  # needs. The monitor's scales: those of a whole logical size, 1.5 the nearest.
  tag=gnome-150
  gsettings set org.gnome.mutter experimental-features "['scale-monitor-framebuffer']"
  scales() { gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path /org/gnome/Mutter/DisplayConfig \
    --method org.gnome.Mutter.DisplayConfig.GetCurrentState | grep -o '\[1\.0, [^]]*\]' | head -n 1; }
  fractional() { [[ $(scales) == *1.5* ]]; }
  wait_until 10 "$tag: the shell offers fractional scales" fractional || exit 1
  pick=$(/usr/bin/python3 -c 'import ast, sys; print(min(ast.literal_eval(sys.argv[1]), key=lambda s: abs(s - 1.5)))' "$(scales)")
  gnome scale "$pick" >/dev/null
  monitor_at() { [[ $(gnome monitor) == "$(/usr/bin/python3 -c 'import sys; print(f"{float(sys.argv[1]):g}")' "$pick")" ]]; }
  wait_until 10 "$tag: the shell has the monitor at scale $pick" monitor_at && launch || exit 1
  facts=$(window_facts)
  echo "    the shell's facts: $(tr '\n' ' ' <<<"$facts")"
  # In logical pixels at a fractional scale; the monitor's logical height as mutter rounds it.
  logical_height=$(/usr/bin/python3 -c 'import sys; print(round(1000 / float(sys.argv[1])))' "$pick")
  check "$tag: wider than FLTK's count of the screen would make it (463 at 56 dpi)" ge "$(fact width)" 500
  check "$tag: the window with its title bar within the monitor's $logical_height logical pixels, below the top bar" \
    le "$(fact height)" $((logical_height - 32))
  gnome key Escape >/dev/null
  exited Esc
fi
check "the program reported nothing" test -z "$(grep '^quillora' "$work/stderr.txt")"
finish
