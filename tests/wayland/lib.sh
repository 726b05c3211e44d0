# Helpers for driving the program under a private headless Wayland compositor
# (sway with the pixman renderer, no X server: Xwayland is off and the
# compositor has a runtime folder of its own). Keys go through wtype,
# screenshots through grim.
# Usage: source lib.sh; start_wayland_session SCALE ...; ...; stop_sway
source "$(dirname "${BASH_SOURCE[0]}")/../x11/lib.sh"

# Skips (exit 77) where the compositor's tools are missing or the program is
# not built on a toolkit that speaks Wayland (FLTK 1.3 is X11 only).
need_wayland() {  # need_wayland PROGRAM
  local tool
  for tool in sway swaymsg grim wtype python3; do
    command -v "$tool" >/dev/null || skip "$tool is missing (scripts/deps.sh test, on Debian 13)"
  done
  [[ $(ldd "$1") =~ libfltk\.so\.1\.[4-9] ]] || skip "the program is built on FLTK 1.3, which has no Wayland"
}

start_sway() {  # start_sway SCALE: an output of 1366 x 768 logical pixels at this scale
  unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  cat >"$XDG_RUNTIME_DIR/config" <<CONFIG
xwayland disable
output HEADLESS-1 resolution $((1366 * $1))x$((768 * $1)) scale $1
default_border none
default_floating_border none
CONFIG
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
    sway -c "$XDG_RUNTIME_DIR/config" >"$XDG_RUNTIME_DIR/sway.log" 2>&1 &
  SWAY_PID=$!
  poll 10 compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" || { cat "$XDG_RUNTIME_DIR/sway.log"; return 1; }
  SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n 1)
  WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | head -n 1)")
  export SWAYSOCK WAYLAND_DISPLAY
  sleep 0.5  # the compositor takes keys only a moment after it starts
}

stop_sway() {
  stop_pointer
  [[ -n ${SWAY_PID:-} ]] || return 0  # not started: the runtime folder is not its own
  kill "$SWAY_PID" 2>/dev/null
  wait "$SWAY_PID" 2>/dev/null
  rm -rf "$XDG_RUNTIME_DIR"
}

# start_wayland_session SCALE [--pointer] [LOG COMMAND...]: a test's opening.
# The compositor at SCALE (start_sway); with --pointer, a pointer device for
# the session, checked; then COMMAND, the program, in the background (its
# process in $pid, its standard error in LOG) until its window maps (its
# "X Y W H" in $win). Either never coming ends the test, failed: set the
# EXIT trap that calls stop_sway first.
start_wayland_session() {
  start_sway "$1" || { echo "not ok - the compositor never started"; exit 1; }
  shift
  if [[ ${1:-} == --pointer ]]; then
    check "a pointer device for the session" start_pointer
    shift
  fi
  (($# > 0)) || return 0
  local log=$1
  shift
  "$@" 2>"$log" &
  pid=$!
  win=$(wait_for_wayland_window '^Quillora$') || { cat "$log"; echo "not ok - the window never mapped"; exit 1; }
}

# A pointer device for the whole session (pointer.py): start it before the
# program, so that the program finds a pointer on the seat from its start.
start_pointer() {
  local reply
  coproc POINTER { exec python3 "$(dirname "${BASH_SOURCE[0]}")/pointer.py" 1366 768 2>&1; }
  POINTER_PID=$!
  read -r -t 10 -u "${POINTER[0]}" reply && [[ $reply == ready ]] || { echo "    pointer.py: $reply"; return 1; }
}
stop_pointer() {
  [[ -n ${POINTER_PID:-} ]] || return 0
  kill "$POINTER_PID" 2>/dev/null
  wait "$POINTER_PID" 2>/dev/null
  POINTER_PID=""
}
pointer() {  # pointer COMMAND...: one command of pointer.py, answered before it returns
  local reply
  echo "$*" >&"${POINTER[1]}" && read -r -t 10 -u "${POINTER[0]}" reply && [[ $reply == done ]] ||
    { echo "    pointer $*: ${reply:-no answer}"; return 1; }
}
# click_at GEOMETRY X Y: a left click at X,Y of the window at GEOMETRY, in
# logical pixels; then the pointer leaves the window, whose screenshots
# would show the compositor's cursor.
click_at() {
  local x y w h
  read -r x y w h <<<"$1"
  pointer move $((x + $2)) $((y + $3)) && pointer click && sleep 0.1 && pointer move 1365 767
}

# wayland_window NAME_REGEX: "X Y W H" of the content of the first mapped
# window whose title matches, in the compositor's logical pixels.
wayland_window() {
  swaymsg -t get_tree | python3 -c '
import json, re, sys
def walk(n):
    yield n
    for key in ("nodes", "floating_nodes"):
        for c in n.get(key, []):
            yield from walk(c)
for n in walk(json.load(sys.stdin)):
    if n.get("pid") and n.get("visible") and re.search(sys.argv[1], n.get("name") or ""):
        r, w = n["rect"], n["window_rect"]
        print(r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])
        break
' "$1" | grep .
}

wait_for_wayland_window() {  # wait_for_wayland_window NAME_REGEX [TIMEOUT_S]: prints "X Y W H"
  local geometry
  for _ in $(seq $((${2:-10} * 10))); do
    geometry=$(wayland_window "$1" 2>/dev/null) && { echo "$geometry"; return 0; }
    sleep 0.1
  done
  return 1
}

no_wayland_window() { ! wayland_window "$1" >/dev/null 2>&1; }

# shot GEOMETRY FILE: the window's content in device pixels (the output's scale).
shot() { read -r x y w h <<<"$1" && grim -g "$x,$y ${w}x$h" "$2"; }

# key NAME: one key, in a call of its own (wtype numbers the keys of a call in
# their order, and a special key among others reads as a digit), after a pause
# in which the call's keymap reaches the program.
key() { wtype -s 300 -k "$1"; }

# The X11 tests' page checks take screenshots with "import -window WIN FILE";
# here WIN is a window's geometry and grim takes the shot.
import() {
  [[ $1 == -window ]] || { echo "import: only -window here" >&2; return 2; }
  shot "$2" "$3"
}

# entry_for_test DESKTOP_FILE PROGRAM WORK: the desktop file to launch, as it
# is: the installed one where it lies in /usr/share/applications, else a copy
# in WORK/share/applications. Its Exec command is found first in WORK/bin
# (launch with PATH=WORK/bin:$PATH): PROGRAM at a fixed time, its errors in
# WORK/stderr.txt, its exit code kept in WORK/exit-code.
entry_for_test() {
  local command entry
  command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$1" | head -n 1)
  [[ -n $command && $command != */* ]] || { echo "$1: Exec is no command found on PATH" >&2; return 1; }
  mkdir -p "$3/bin"
  cat >"$3/bin/$command" <<RUN
#!/bin/sh
faketime '2024-03-01 10:00:00' "$2" "\$@" 2>>"$3/stderr.txt"
echo \$? >"$3/exit-code.new" && mv "$3/exit-code.new" "$3/exit-code"
RUN
  chmod +x "$3/bin/$command"
  entry=$1
  if [[ $1 != /usr/share/applications/* ]]; then
    mkdir -p "$3/share/applications"
    entry=$3/share/applications/$(basename "$1")
    cp "$1" "$entry"
  fi
  echo "$entry"
}
