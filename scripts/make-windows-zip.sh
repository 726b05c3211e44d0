#!/usr/bin/env bash
# Packs dist/quillora-VERSION-win64.zip from a build folder whose Windows
# cross-build is done: quillora.exe (signed when the maker has keys,
# scripts/release-lib.sh) and README.txt (Chinese and English); lists the zip
# in SHA256SUMS beside it.
# Usage: scripts/make-windows-zip.sh [BUILD_DIR [OUT_DIR]]   (default: build dist)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
out=$(realpath -m "${2:-$root/dist}")
cd "$root"
source scripts/release-lib.sh
exe=$build/windows/app/quillora.exe
[[ -f $exe ]] || { echo "make-windows-zip.sh: $exe is missing; run scripts/build-windows.sh" >&2; exit 1; }
command -v zip >/dev/null || { echo "make-windows-zip.sh: zip is missing (scripts/deps.sh windows)" >&2; exit 1; }
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
host=$(cache_value QUILLORA_HOST)
folder=quillora-$version-win64
stage=$build/windows-zip/$folder
rm -rf "$build/windows-zip"
mkdir -p "$stage" "$out"
cp "$exe" "$stage/quillora.exe"
sign_windows "$stage/quillora.exe"
# UTF-8 with a byte order mark and CR LF lines, as Windows editors expect.
{ printf '\xEF\xBB\xBF'; sed -e "s/@VERSION@/$version/g" -e "s/@HOST@/$host/g" -e 's/$/\r/' packaging/windows/README.txt.in; } \
  >"$stage/README.txt"
# The same bytes from every build: entries in name order, the release's time
# (zip keeps local time, and TZ is UTC here), fixed modes, no owner fields (-X).
chmod 644 "$stage"/*
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
zip=$out/$folder.zip
rm -f "$zip"
(cd "$build/windows-zip" && find "$folder" -type f | sort | zip -q -X -D "$zip" -@)
write_sums "$out" "$zip"
echo "Windows release: ${zip#"$root"/}"
