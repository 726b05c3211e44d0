# What every test script shares: checks that count failures, the skip with
# its reason, waits for a condition instead of a fixed time, and the
# libfaketime of this machine.
# Usage: source tests/lib.sh; check ...; finish

FAILURES=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok - $what"
  else
    echo "not ok - $what"
    FAILURES=$((FAILURES + 1))
  fi
}

# Ends the script: 1 when a check failed.
finish() {
  echo "$FAILURES failed"
  exit $((FAILURES > 0))
}

# ctest reads exit code 77 as skipped (SKIP_RETURN_CODE); the reason goes to the log.
skip() { echo "skipped: $1"; exit 77; }

eq() { [[ "$1" == "$2" ]] || { echo "    got '$1', want '$2'"; return 1; }; }
ge() { (( $1 >= $2 )) || { echo "    got $1, want at least $2"; return 1; }; }
le() { (( $1 <= $2 )) || { echo "    got $1, want at most $2"; return 1; }; }
# Two values some readers printed, which must differ: empty output (a reader
# that failed) never passes.
differs() {  # differs VALUE OTHER
  [[ -n $1 && -n $2 ]] || { echo "    got '$1' and '$2': nothing read"; return 1; }
  [[ "$1" != "$2" ]] || { echo "    got '$1' twice"; return 1; }
}

# Whether PIECE, which must not be empty (an empty one is in every text),
# is in TEXT: OCR's reading, a page.
contains() {  # contains TEXT PIECE
  [[ -n $2 ]] || { echo "    nothing to look for"; return 1; }
  grep -qF -- "$2" <<<"$1"
}

# poll SECONDS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds (status 0) or SECONDS pass (status 1). A slow machine only waits longer.
poll() {
  local timeout=$1 start=$SECONDS
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS - start >= timeout)) && return 1
    sleep 0.1
  done
}

# wait_until SECONDS WHAT COMMAND...: poll, as a check that says what never
# happened when it fails.
wait_until() {
  local timeout=$1 what=$2
  shift 2
  if poll "$timeout" "$@"; then
    echo "ok - $what"
  else
    echo "not ok - $what (not within $timeout s)"
    FAILURES=$((FAILURES + 1))
    return 1
  fi
}

# A new Wine prefix in DIR, as a new user's (the locale is the caller's LANG),
# that later starts do not update.
# Under the test command, QUILLORA_WINE_PREFIXES names a folder that it empties
# once per run: the first test to ask makes the prefix there (one per locale
# and Wine), and every test then gets a copy of it, made in a second instead of
# the half minute wineboot takes. Each copy is listed in its copies.txt, for the
# test command to remove once the run has passed.
make_wine_prefix() {  # make_wine_prefix DIR
  rm -rf "$1"
  if [[ -z ${QUILLORA_WINE_PREFIXES:-} ]]; then
    new_wine_prefix "$1"
    return
  fi
  local template
  # Wine links a new user's folders to those in HOME: a prefix per HOME too.
  template=$QUILLORA_WINE_PREFIXES/$(wine --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _)-${LC_ALL:-${LANG:-C}}
  template+=-$(md5sum <<<"$HOME" | cut -c1-8)
  mkdir -p "$QUILLORA_WINE_PREFIXES"
  (
    flock 9
    [[ -f $template/.update-timestamp ]] || { rm -rf "$template" && new_wine_prefix "$template"; }
  ) 9>"$template.lock"
  cp -a "$template" "$1"
  realpath "$1" >>"$QUILLORA_WINE_PREFIXES/copies.txt"
}
new_wine_prefix() {  # new_wine_prefix DIR: wineboot's own
  WINEPREFIX=$1 wineboot -i >/dev/null 2>&1
  WINEPREFIX=$1 wineserver -w
  echo disable >"$1/.update-timestamp"
}

# The libfaketime of this machine's architecture: a multiarch machine has one
# per architecture, and LD_PRELOAD must get the one that matches the program.
# Status 1 when it is not installed (scripts/deps.sh test installs it).
faketime_library() {
  local triplet lib
  triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch 2>/dev/null)
  lib=/usr/lib/$triplet/faketime/libfaketime.so.1
  [[ -n $triplet && -f $lib ]] || return 1
  echo "$lib"
}

# A program's clock that a test can stop: its offset from this machine's
# clock in a file that libfaketime reads at every reading of the time, so a
# page read by OCR or a screen reader shows one second however slowly the
# reading runs. The monotonic clock, which times the ticks, is left alone.
clock_starting() {  # clock_starting FILE ["YYYY-MM-DD HH:MM:SS"]: that time now (default: the real one)
  local start
  start=$(date -d "${2:-now}" +%s) || return 1
  printf '%+d\n' "$((start - $(date +%s)))" >"$1"
}
clock_env() {  # env $(clock_env FILE) COMMAND...: COMMAND on that clock
  local lib
  lib=$(faketime_library) || { echo "libfaketime is missing (scripts/deps.sh test)" >&2; return 1; }
  echo "LD_PRELOAD=$lib FAKETIME_TIMESTAMP_FILE=$1 FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1"
}
stop_clock() {  # stop_clock FILE: held at its next second, once the tick that shows it has come
  cp "$1" "$1.running"
  date -d "@$(($(date +%s) + $(tr -d '+' <"$1") + 1))" '+%Y-%m-%d %H:%M:%S' >"$1"
  sleep 1.1
}
run_clock() { mv "$1.running" "$1"; }  # run_clock FILE: running again at its offset

# What every Wine run of the tests and benchmarks exports: Wine's own debug
# output off, and no offer to install Mono or Gecko in a new prefix.
# With PREFIX, that is the prefix too (WINEPREFIX).
wine_environment() {  # wine_environment [PREFIX]
  [[ -z ${1:-} ]] || export WINEPREFIX=$1
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# wait_for_line SECONDS FILE TEXT [PID]: until FILE holds a line with TEXT (as
# the server's "listening on" line); status 1 when it does not within SECONDS,
# or, with PID, once the process that writes FILE has ended without it.
wait_for_line() {
  poll "$1" line_or_end "$2" "$3" "${4:-}" && grep -qF -- "$3" "$2"
}
line_or_end() {  # line_or_end FILE TEXT [PID]
  grep -qF -- "$2" "$1" 2>/dev/null || { [[ -n $3 ]] && ! kill -0 "$3" 2>/dev/null; }
}
