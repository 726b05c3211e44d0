#!/usr/bin/env bash
# Prints the time that stands for "when" in every release artifact (file times
# inside the packages, the zip and the installer): SOURCE_DATE_EPOCH when set,
# else the time of the last commit, else the date of the newest changelog entry
# (a source tree without its history). Two builds of one commit agree on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
  [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || { echo "SOURCE_DATE_EPOCH must be a count of seconds, not '$SOURCE_DATE_EPOCH'" >&2; exit 1; }
  echo "$SOURCE_DATE_EPOCH"
elif git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" log -1 --format=%ct
else
  date -d "$(sed -n 's/^ -- .*>  //p' "$root/packaging/linux/changelog.in" | head -n 1)" +%s
fi
