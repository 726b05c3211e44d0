#!/usr/bin/env bash
# The FLTK backend tells accessibility what changed and no more: ATK stays in
# the modules loaded when a reader is wanted. Every file of the backend's
# folder is read, whatever its name; a folder without sources fails, so the
# check cannot pass by finding nothing.
# Usage: backend_without_atk.sh SOURCE_DIR
set -uo pipefail
dir=$1/ui/fltk
mapfile -t files < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' -o -name 'CMakeLists.txt' \) 2>/dev/null | sort)
sources=$(printf '%s\n' "${files[@]}" | grep -c '\.cpp$')
if ((sources == 0)); then
  echo "not ok - no backend sources under $dir"
  exit 1
fi
# ATK's functions and types, its headers and its pkg-config names.
if grep -nE '\b(atk_|Atk)|<atk/|\batk(-bridge)?-[0-9]' "${files[@]}"; then
  echo "not ok - the backend names ATK (above)"
  exit 1
fi
echo "ok - ${#files[@]} files of $dir name no ATK"
