#!/usr/bin/env bash
# The README's run command as a new user meets it: a fresh copy of the sources,
# no compiler cache, `bash scripts/run.sh` on an Xvfb of its own, seconds to
# the mapped window; beside the same steps built file by file (what the run
# command did before it built in unity), in alternating rounds, with medians.
# Usage: bench/first_run.sh [ROUNDS]   (default 3)
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
source tests/x11/lib.sh
work=$(mktemp -d)
start_x
trap 'stop_x; rm -rf "$work"' EXIT
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

once() {  # once unity|files: seconds from the command to the window
  local copy=$work/$1 start pid
  rm -rf "$copy" && mkdir -p "$copy"
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$copy"
  # The file-by-file build: the run command with its unity switch turned off.
  [[ $1 == files ]] && sed -i 's/-DCMAKE_UNITY_BUILD=ON/-DCMAKE_UNITY_BUILD=OFF/' "$copy/scripts/run.sh"
  start=$(date +%s%N)
  (cd "$copy" && exec bash scripts/run.sh) >"$work/$1.txt" 2>&1 &
  pid=$!
  # Waited for in one xdotool process: a new one every tenth of a second
  # would take a good part of a core from the compiler.
  timeout 600 xdotool search --sync --onlyvisible --name '^Quillora$' >/dev/null ||
    { tail -n 5 "$work/$1.txt" >&2; kill "$pid"; return 1; }
  echo "$((($(date +%s%N) - start) / 10000000))" | sed 's/..$/.&/'
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

echo "first run to the window, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
unity=() files=()
for round in $(seq "$rounds"); do
  u=$(once unity) && f=$(once files) || exit 1
  unity+=("$u") files+=("$f")
  echo "round $round: unity build $u s, file by file $f s"
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "medians: unity build $(median "${unity[@]}") s, file by file $(median "${files[@]}") s"
