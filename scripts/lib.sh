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
timed() {
  local who=$1 name=$2 start code cpu_before cpu_after
  shift 2
  children_cpu cpu_before
  start=$(date +%s)
  "$@"
  code=$?
  children_cpu cpu_after
  echo "$who: $name: $( ((code == 0)) && echo ok || echo FAILED) in $(($(date +%s) - start)) s," \
    "$((cpu_after - cpu_before)) s of CPU"
  return $code
}

# children_cpu VAR: the CPU seconds (user and system) of every process this
# shell has started and waited for, in VAR. The shell's own `times` must run in
# this shell: a subshell's children are not this shell's.
children_cpu() {
  local file user system
  file=$(mktemp)
  times >"$file"
  read -r user system < <(tail -n 1 "$file")
  rm -f "$file"
  printf -v "$1" '%d' "$(awk -v u="$user" -v s="$system" '
    function seconds(t, p) { split(t, p, "m"); sub(/s$/, "", p[2]); return p[1] * 60 + p[2] }
    BEGIN { printf "%d", seconds(u) + seconds(s) }')"
}
