#!/usr/bin/env bash
# Builds libpng for MinGW-w64 from Debian's source package, into PREFIX
# (default build/windows-deps); its sources go to PREFIX-src. The machine's
# own apt lists stay untouched: a private configuration takes the source
# entries of Debian's own archives only (scripts/debian-sources.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# The files go to PREFIX itself, whatever install the caller is staging.
unset DESTDIR
prefix=$(realpath -m "${1:-build/windows-deps}")
[[ -f $prefix/lib/libpng16.a && -f $prefix/include/png.h ]] && exit 0

fail() {
  echo "build-libpng-mingw.sh: $*" >&2
  echo "  (the Windows program needs it; configure with -DQUILLORA_WINDOWS=OFF to build without it)" >&2
  exit 1
}
work=$prefix-src
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/src" "$work/sources/parts"
bash scripts/debian-sources.sh "$work/sources" || fail "no apt source to take libpng's source package from"
mv "$work/sources/debian.sources" "$work/sources/parts/"

apt_opts=(-o "Dir::Etc::sourcelist=$work/sources/debian.list" -o "Dir::Etc::sourceparts=$work/sources/parts"
          -o "Dir::State::Lists=$work/lists" -o "APT::Get::List-Cleanup=0" -o "APT::Sandbox::User=root")
apt-get "${apt_opts[@]}" update -qq --error-on=any ||
  fail "apt-get could not read the source indexes of: $(grep -hiE '^(URIs:|deb-src)' "$work"/sources/debian.list "$work"/sources/parts/debian.sources | tr '\n' ' ')"
# Only the upstream tarball is built from, so only it is fetched, checked
# against the hash in the signed source index: a mirror that lacks a security
# update's .dsc or Debian tarball (seen for Debian 13's) still serves it.
orig=$(apt-get "${apt_opts[@]}" source --print-uris -qq libpng1.6 | grep -m 1 "\.orig\.tar\.") ||
  fail "Debian's source package libpng1.6 is not in the source indexes"
read -r uri name _ hash <<<"$orig"
tarball=$work/src/$name
/usr/lib/apt/apt-helper "${apt_opts[@]}" download-file "${uri//\'/}" "$tarball" "$hash" >/dev/null ||
  fail "Debian's source package libpng1.6 could not be fetched (${uri//\'/})"
tar -xf "$tarball" -C "$work"
srcdir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libpng-*' | head -n 1)
# The option that leaves out libpng's tools was renamed (Debian 13's libpng
# warns about the old name); each version is given the name it knows.
tools=PNG_EXECUTABLES
grep -q 'option(PNG_TOOLS' "$srcdir/CMakeLists.txt" && tools=PNG_TOOLS

cmake -S "$srcdir" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -D$tools=OFF \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
# Under a make of Debian 13 (4.4), whose job slots reach us through a named
# pipe, the inner make shares them: its own -j would make it warn and leave them.
jobs=(-j"$(nproc)")
[[ ${MAKEFLAGS:-} == *jobserver-auth=fifo:* ]] && jobs=()
cmake --build "$work/build" "${jobs[@]}" >/dev/null
# Staged, then moved in whole: an interrupted install leaves no half PREFIX
# that would pass for a finished one.
DESTDIR=$work/stage cmake --install "$work/build" >/dev/null
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
mv "$work/stage$prefix" "$prefix"
echo "libpng for MinGW-w64 in $prefix"
