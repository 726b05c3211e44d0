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
