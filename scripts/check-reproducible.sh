#!/usr/bin/env bash
# Builds the release artifacts twice and compares them byte for byte: the
# Debian packages, quillora.exe, the Windows zip and the installer. First in
# this checkout (scripts/package.sh and scripts/build-windows.sh, which reuse
# build/), then from a copy of the same files in another folder, 26 hours later
# on the clock (libfaketime), with another umask and another time zone.
# Prints the checksums of both builds; on a difference, diffoscope's account
# of it, and fails. Both builds take the release time (SOURCE_DATE_EPOCH,
# by default the last commit's) and sign nothing.
# Usage: scripts/check-reproducible.sh [WORK_DIR]   (default: a new temporary folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh release
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "check-reproducible.sh: run it in a git checkout of the sources (its files are copied)" >&2; exit 1; }
# Each build makes everything itself: no caption face cut by an earlier build.
unset QUILLORA_SIGN_CERT QUILLORA_SIGN_KEY QUILLORA_GPG_KEY QUILLORA_FONT_CACHE
SOURCE_DATE_EPOCH=$(bash scripts/source-date-epoch.sh)
export SOURCE_DATE_EPOCH
work=$(realpath -m "${1:-$(mktemp -d -t quillora-reproducible.XXXXXX)}")
second=$work/second/quillora-copy
rm -rf "$work/second"
mkdir -p "$second"

# Each build's output goes to a log in WORK_DIR: never beside the checkout,
# where "$dir.log" wrote over whatever file of that name its folder held.
build_release() {  # build_release SOURCE_DIR LOG [COMMAND...]: the release scripts in that tree, under COMMAND
  local dir=$1 log=$2
  shift 2
  "$@" bash -c 'cd "$1" && bash scripts/package.sh && bash scripts/build-windows.sh' _ "$dir" >"$log" 2>&1 ||
    { echo "check-reproducible.sh: the release build in $dir failed; its last lines ($log):" >&2
      tail -n 30 "$log" >&2; exit 1; }
}

# artifacts SOURCE_DIR: the files to compare, relative to SOURCE_DIR
artifacts() {
  local version deb
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$1/build/CMakeCache.txt")
  deb=$(sed -n 's/^QUILLORA_DEB_VERSION:[A-Z]*=//p' "$1/build/CMakeCache.txt")
  printf '%s\n' "dist/quillora_${deb}_amd64.deb" "dist/quillora-future_${deb}_amd64.deb" \
    build/windows/app/quillora.exe "dist/quillora-$version-win64.zip" "dist/quillora-$version-setup.exe"
}

echo "First build, in $root (umask $(umask), TZ ${TZ:-unset})"
build_release "$root" "$work/first.log" env

# The source files as they are now (tracked or new, not ignored), as the first build saw them.
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$second"
[[ $(umask) == 0022 ]] && other_umask=0002 || other_umask=0022
other_tz=Pacific/Chatham
[[ ${TZ:-} == "$other_tz" ]] && other_tz=America/St_Johns
echo "Second build, in $second (umask $other_umask, TZ $other_tz, the clock 26 hours ahead)"
# Only the clock moves: libfaketime would also shift the file times that
# programs read (NO_FAKE_STAT keeps them), as no real later build sees them.
(umask "$other_umask" && export TZ=$other_tz NO_FAKE_STAT=1 && build_release "$second" "$work/second.log" faketime -f +26h) || exit 1

status=0
printf '\n%-48s %-64s %s\n' artifact "first build (SHA-256)" "second build"
while read -r file; do
  a=$(sha256sum "$root/$file" | cut -d' ' -f1)
  b=$(sha256sum "$second/$file" | cut -d' ' -f1)
  printf '%-48s %s %s\n' "$(basename "$file")" "$a" "$([[ $a == "$b" ]] && echo same || echo "$b DIFFERENT")"
  [[ $a == "$b" ]] || status=1
done < <(artifacts "$root")

if ((status)); then
  echo
  while read -r file; do
    cmp -s "$root/$file" "$second/$file" && continue
    echo "diffoscope: $file"
    diffoscope --no-progress --text - "$root/$file" "$second/$file" 2>&1 | head -n 120 || true
  done < <(artifacts "$root")
  echo "not reproducible: the two builds differ"
  exit 1
fi
echo "reproducible: both builds made the same bytes (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
rm -rf "$work/second"
