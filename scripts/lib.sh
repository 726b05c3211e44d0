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
