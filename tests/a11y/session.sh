# A private desktop session for screen reader tests: every folder a service
# might write (settings, caches, runtime files) lies under one scratch folder,
# and settings stay in memory. Set before dbus-run-session, so that the
# services the session bus starts inherit it.
# Usage: source session.sh; private_session DIR
private_session() {
  export HOME=$1/home XDG_RUNTIME_DIR=$1/run GSETTINGS_BACKEND=memory
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
}

# Exits 77 (skipped) when a tool the screen reader tests need is missing.
need_a11y_tools() {  # need_a11y_tools TOOL...
  local tool
  for tool in dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher xdotool Xvfb "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/deps.sh test)"; exit 77; }
  done
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }
}

# speech-dispatcher's generic module writing each utterance to FILE, its
# sound going to libao's null driver (there is no sound card). Call after
# private_session. A message whose language has no GenericLanguage line is
# recoded to Latin-1, Chinese becoming "??": speech-dispatcher 0.12 gives
# the language "c" to a program in the C locale, as the tests run.
capture_speech() {  # capture_speech FILE
  mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher/modules"
  cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
AudioOutputMethod "libao"
CONF
  cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/capture.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >> $1"
AddVoice "en" "MALE1" "en"
AddVoice "zh" "MALE1" "zh"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "zh" "zh" "utf-8"
GenericLanguage "c" "en" "utf-8"
CONF
  echo "default_driver=null" >"$HOME/.libao"
}

# --- The Orca tests (orca_test.sh here and in tests/wayland). Their scratch
# folder is $work: speech-dispatcher writes each utterance to spoken.txt, with
# a line "=== STEP" before each step; steps.txt holds "STEP HH:MM:SS.ffffff",
# when each step began; orca.log is Orca's debug log.

# run_orca_session SECONDS SCRIPT PROGRAM: SCRIPT (an orca_session.sh) in a
# session bus of its own, for at most SECONDS, its output in $work/session.txt.
# One Orca at a time on the machine: each stops any other it finds, and a
# chroot's lane (scripts/lane.sh) shares the processes and /dev/shm.
run_orca_session() {
  exec 8>/dev/shm/quillora-orca-test.lock
  flock -w 280 8
  timeout "$1" dbus-run-session -- bash "$2" "$3" "$work" >"$work/session.txt" 2>&1 8>&-
  flock -u 8
}

# orca_log [STEP]: the lines of Orca's log stamped from when STEP (the last
# step without one) began to when the next step did. Orca stamps a line with
# the time of day alone: the stamps are read in the log's order from the
# first step's, and one that is half a day earlier than the one before is
# the next day's, so that a run across midnight keeps its order.
orca_log() {
  awk -v step="${1:-}" '
    # HH:MM:SS.ffffff in microseconds, read as whole numbers whatever the locale
    function micro(t, p, q) { split(t, p, ":"); split(p[3], q, "."); return ((p[1] * 60 + p[2]) * 60 + q[1]) * 1000000 + q[2] }
    function later(t, s) { s = micro(t); if (s < last - 43200000000) day++; last = s; return day * 86400000000 + s }
    FNR == 1 { day = 0; last = origin }
    NR == FNR {
      if (FNR == 1) last = origin = micro($2)
      t = later($2)
      if (found && to == "" && step != "") to = t
      if (step == "" || (!found && $1 == step)) { from = t; found = 1 }
      next
    }
    /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9]+ / {
      t = later($1)
      if (found && t >= from && (to == "" || t < to)) print
    }' "$work/steps.txt" "$work/orca.log" 2>/dev/null
}

# spoken_in STEP: what was spoken in STEP, one utterance a line.
spoken_in() { awk -v s="=== $1" '$0 == s {on = 1; next} /^=== / {on = 0} on' "$work/spoken.txt"; }

# The first eight digits Orca echoed as they were typed, as its log has them:
# speech-dispatcher 0.12's generic module garbles character messages.
typed_echo() { grep -ao "SPEECH OUTPUT: '[0-9] \\?'" "$work/orca.log" | grep -o '[0-9]' | head -n 8 | tr -d '\n'; }

# What a failed Orca test shows: the end of the session's output and the
# last LINES of what Orca's log says it spoke.
show_orca_failure() {  # show_orca_failure LINES
  echo "    session: $(tail -n 5 "$work/session.txt" | tr '\n' '|')"
  echo "    Orca's speech log:"; grep -a 'SPEECH OUTPUT' "$work/orca.log" | sed 's/^/      /' | tail -n "$1"
}

# --- Inside the session bus (orca_session.sh): the steps a test drives.

# The accessibility bus and speech-dispatcher, before the program starts;
# stop_speech (set as the script's trap on EXIT before) ends them and Orca.
start_speech() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 &
  # speech-dispatcher outlives the session bus: it ends with the script.
  speech-dispatcher -s -t 0 &
  SPEECHD_PID=$!
  # Orca finds speech-dispatcher by its socket.
  for _ in $(seq 50); do [[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] && break; sleep 0.1; done
}
# Orca says goodbye on SIGTERM, but may then wait forever for the buses
# that go with the session: it is stopped for good with the script.
stop_speech() {
  [[ -z ${SPEECHD_PID:-} ]] || kill "$SPEECHD_PID" 2>/dev/null
  [[ -z ${ORCA_PID:-} ]] || kill -9 "$ORCA_PID" 2>/dev/null
}

# start_orca SECONDS: Orca, started after the program; waits until it has said
# that it is on, then where the user is (an entry), for the step "start".
start_orca() {
  echo "=== start" >>"$work/spoken.txt"
  echo "start $(date +%H:%M:%S.%6N)" >"$work/steps.txt"
  orca -u "$work/orca-settings" --debug-file "$work/orca.log" >"$work/orca.out" 2>&1 &
  ORCA_PID=$!
  said 'entry' "$1"
}
end_orca() {  # end_orca PROGRAM_PID: the session's end
  kill "$ORCA_PID" "$1"
  wait "$1" 2>/dev/null
  sleep 1
}

# Each step waits for what Orca says rather than for a fixed time: a slow
# machine only makes it slower, and a step that Orca never answers ends after
# a while with what was spoken, for the test to report.
step() {  # step NAME: what follows is spoken for this step
  settle
  echo "=== $1" >>"$work/spoken.txt"
  # When the step begins, as Orca's log writes the time: speech-dispatcher
  # drops an utterance that the next one interrupts, which Orca's log holds.
  echo "$1 $(date +%H:%M:%S.%6N)" >>"$work/steps.txt"
}
step_text() {  # what was spoken since the last step began, utterances joined by "|"
  awk '/^=== / {t = ""; next} {t = t $0 "|"} END {print t}' "$work/spoken.txt"
}
logged_text() { orca_log | grep -a 'SPEECH OUTPUT'; }  # what Orca's log says it spoke since the last step began
said() {  # said REGEX [SECONDS]: waits until this step's speech (heard or logged) matches
  local i
  for ((i = 0; i < ${2:-10} * 10; i++)); do
    { step_text; logged_text; } | grep -qE "$1" && return 0
    sleep 0.1
  done
  echo "waited in vain for Orca to say $1; said: $(step_text)" >&2
  return 1
}
utterances() { step_text | tr '|' '\n' | grep -c .; }
said_more() {  # said_more N: waits until this step holds more than N utterances
  local i
  for ((i = 0; i < 50; i++)); do (($(utterances) > $1)) && return 0; sleep 0.1; done
  return 1
}
# Orca echoes each typed character (Orca 43 logs it with a space after) as a
# character message, which speech-dispatcher 0.12's generic module writes as
# garbage: the echo is read from what Orca's own log says it spoke.
echoes() { local n; n=$(grep -ac "SPEECH OUTPUT: '$1 \\?'" "$work/orca.log" 2>/dev/null); echo "${n:-0}"; }
echoed() {  # echoed CHAR N: waits until Orca has echoed CHAR N times in all
  local i
  for ((i = 0; i < 100; i++)); do (($(echoes "$1") >= $2)) && return 0; sleep 0.1; done
  echo "waited in vain for Orca to echo $1" >&2
  return 1
}
settle() {  # waits until Orca has been silent a moment (at most 5 s)
  local size i quiet=0
  for ((i = 0; i < 50 && quiet < 6; i++)); do
    size=$(stat -c %s "$work/spoken.txt")
    sleep 0.1
    if [[ $(stat -c %s "$work/spoken.txt") == "$size" ]]; then quiet=$((quiet + 1)); else quiet=0; fi
  done
}
