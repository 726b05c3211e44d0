# What the project's scripts share.

# Sets AS_ROOT to what runs a command as root here: nothing for root, sudo
# for another user who has it; status 1 when neither can.
as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    AS_ROOT=()
  elif command -v sudo >/dev/null; then
    AS_ROOT=(sudo)
  else
    return 1
  fi
}

# Where the scripts keep what outlives a clone of the sources, so that a fresh
# clone's run finds it: QUILLORA_CACHE_DIR, or quillora in the user's cache folder.
cache_dir() { echo "${QUILLORA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillora}"; }

# timed WHO NAME COMMAND...: runs COMMAND, then says in one line whether it
# passed and how long it took ("WHO: NAME: ok in 12 s"); COMMAND's status.
timed() {
  local who=$1 name=$2 start code
  shift 2
  start=$(date +%s)
  "$@"
  code=$?
  echo "$who: $name: $( ((code == 0)) && echo ok || echo FAILED) in $(($(date +%s) - start)) s"
  return $code
}
