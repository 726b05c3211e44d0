#!/usr/bin/env bash
# Builds the Windows installer dist/quillora-VERSION-setup.exe (NSIS, Simplified
# Chinese wizard) from a build folder whose Windows cross-build is done; signs
# the program, the uninstaller and the installer when the maker has keys
# (scripts/release-lib.sh) and lists the installer in SHA256SUMS beside it.
# Usage: scripts/make-windows-installer.sh [BUILD_DIR [OUT_DIR]]   (default: build dist)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
out=$(realpath -m "${2:-$root/dist}")
cd "$root"
source scripts/release-lib.sh
exe=$build/windows/app/quillora.exe
names=$build/windows/packaging/windows/build.nsh
[[ -f $exe && -f $names ]] || { echo "make-windows-installer.sh: $exe is missing; run scripts/build-windows.sh" >&2; exit 1; }
command -v makensis >/dev/null || { echo "make-windows-installer.sh: makensis is missing (scripts/deps.sh windows)" >&2; exit 1; }
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$names")
stage=$build/windows-installer
rm -rf "$stage"
mkdir -p "$stage" "$out"
cp "$exe" "$stage/quillora.exe"
sign_windows "$stage/quillora.exe"
# The installer keeps each file's time; the release's, not the build's.
touch -d "@$SOURCE_DATE_EPOCH" "$stage/quillora.exe"
setup=$out/quillora-$version-setup.exe
defines=(-DEXE="$stage/quillora.exe" -DICON="$PWD/assets/icon.ico" -DOUTFILE="$setup"
         -DBUILD_NSH="$names")
signing_windows && defines+=(-DSIGN_COMMAND="bash $PWD/scripts/sign-windows.sh")
rm -f "$setup"
makensis -V2 -INPUTCHARSET UTF8 "${defines[@]}" packaging/windows/quillora.nsi
sign_windows "$setup"
write_sums "$out" "$setup"
echo "Windows installer: ${setup#"$root"/}"
