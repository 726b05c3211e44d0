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
# passed, how long it took and the processor time its processes used, user
# and system, on all cores ("WHO: NAME: ok in 12 s, 20 s of CPU"); COMMAND's status.
# COMMAND runs in a subshell whose own `times` is read at its end: only its
# processes count, not jobs of the caller's that end meanwhile.
timed() {
  local who=$1 name=$2 start code times_file
  shift 2
  times_file=$(mktemp)
  start=$(date +%s)
  ( "$@"
    code=$?
    times >"$times_file"
    exit $code )
  code=$?
  echo "$who: $name: $( ((code == 0)) && echo ok || echo FAILED) in $(($(date +%s) - start)) s," \
    "$(cpu_seconds "$times_file") s of CPU"
  rm -f "$times_file"
  return $code
}

# cpu_seconds FILE: the seconds, user and system, of a shell and of its
# children, from what that shell's `times` wrote to FILE.
cpu_seconds() {
  tr -s ' \n' '\n\n' <"$1" | awk '{ split($0, p, "m"); sub(/s$/, "", p[2]); total += p[1] * 60 + p[2] }
    END { printf "%d", total }'
}
