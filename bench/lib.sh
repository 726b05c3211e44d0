# What the desktop benchmarks share. Source after tests/x11/lib.sh.
source "$(dirname "${BASH_SOURCE[0]}")/median.sh"

# watched_server KEY [WIDTHxHEIGHT]: an Xvfb of its own for KEY, whose
# top-level windows xev watches: starts wait for its MapNotify lines, so
# nothing polls the server while a program starts. Sets DISPLAY_OF[KEY],
# XVFB_OF[KEY], MAPS_FD[KEY]; the processes go in servers (for the cleanup).
declare -A DISPLAY_OF XVFB_OF MAPS_FD
servers=()
watched_server() {
  local fifo fd
  start_x "${2:-1366x768}"
  DISPLAY_OF[$1]=$DISPLAY
  XVFB_OF[$1]=$XVFB_PID
  servers+=("$XVFB_PID")
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  xev -root -event substructure >"$fifo" 2>/dev/null &
  servers+=("$!")
  exec {fd}<"$fifo"
  rm -f "$fifo"
  MAPS_FD[$1]=$fd
}

wait_mapped() {  # wait_mapped KEY: xev's lines up to its next MapNotify (20 s at most each)
  local line
  while IFS= read -r -t 20 line <&"${MAPS_FD[$1]}"; do
    [[ $line == MapNotify* ]] && return 0
  done
  return 1
}
