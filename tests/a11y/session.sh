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
