#!/usr/bin/env bash
# One Debian release's lane of the test command, in a clean chroot of that
# release (scripts/debian-chroot.sh): installs what the build and the tests
# need, builds, runs the tests that need no Wine (the screen reader's among
# them), builds that release's packages and checks them: the desktop
# package installed and launched from its desktop file under GNOME Shell and
# KWin, an install in a fresh chroot of the release and piuparts (the
# release's own, run in the chroot). Prints what each part took.
# Usage: scripts/lane.sh RELEASE [DIR]   (DIR: the chroots' folder, default build/lane-RELEASE)
# The packages are left in DIR/dist. Needs root (or sudo) and the mirror's network.
set -uo pipefail
cd "$(dirname "$0")/.."
release=${1:?usage: lane.sh RELEASE [DIR]}
dir=${2:-$PWD/build/lane-$release}
jobs=${QUILLORA_JOBS:-$(nproc)}
chroot=scripts/debian-chroot.sh
mkdir -p "$dir"
log=$dir/lane.log
: >"$log"
status=0
source scripts/lib.sh
logged() { "$@" >>"$log" 2>&1; }
part() {  # part NAME COMMAND...: runs a part, its output in the lane's log, and says what it took
  local name=$1
  shift
  echo "--- $release: $name" >>"$log"
  timed "$release lane" "$name" logged "$@" && return 0
  status=1
  tail -n 40 "$log" | sed "s/^/  $release| /"
  return 1
}
inside() { bash $chroot run "$dir/build-root" bash -c "cd /src && $1"; }
# compile DIR CMAKE_FLAGS [BUILD_ARGS...]: the command that configures DIR (no
# Windows program, through ccache) and builds it, failing on any warning.
compile() {
  local dir=$1 flags=$2
  shift 2
  echo "set -o pipefail; cmake -S . -B $dir $flags -DQUILLORA_WINDOWS=OFF -DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null && cmake --build $dir -j$jobs $* 2>&1 | tee /tmp/$dir.txt >/dev/null &&
    ! grep -E 'warning:' /tmp/$dir.txt"
}
# piuparts of the release itself, in its chroot: an older release's piuparts
# takes a newer one's own files for leftovers (Debian 13's debconf tmp.ci on
# 12's). The clean tree it checks in is kept for the day in build/piuparts.
piuparts_inside() {
  local cache=build/piuparts/$release.tar.gz inner=$dir/build-root/src/build/piuparts
  mkdir -p build/piuparts "$inner"
  [[ -n $(find "$cache" -mmin -1440 2>/dev/null) ]] && cp -p "$cache" "$inner/"
  inside "bash scripts/piuparts.sh" || return 1
  [[ $inner/$release.tar.gz -nt $cache ]] || return 0
  cp -p "$inner/$release.tar.gz" "$cache.new" && mv "$cache.new" "$cache"
}

# The desktop tests of GNOME and KWin run on the installed package, after the
# packages are built, not on the build tree's program in ctest.
installed_tests='^wayland\.(gnome_[0-9]x|kwin)$'

# The clean chroot with what the build and the tests need installed is kept
# for the day, per version of the scripts that install it: a later run starts
# from it (deps.sh then finds all in place) instead of installing it all again.
groups="build test run package"
prepared=$(cache_dir)/chroots/$release-$(cat scripts/deps.sh scripts/debian-sources.sh <(echo "$groups") |
  md5sum | cut -c1-12).tar
if [[ -n $(find "$prepared" -mmin -1440 2>/dev/null) ]]; then
  part "a clean chroot, with what the build and the tests need (today's)" bash $chroot make "$release" \
    "$dir/build-root" "$prepared"
else
  rm -f "$(cache_dir)/chroots/$release"-????????????.tar
  part "a clean chroot" bash $chroot make "$release" "$dir/build-root"
fi &&
  part "the sources copied in" bash $chroot copy "$dir/build-root" &&
  part "scripts/deps.sh $groups" inside "bash scripts/deps.sh $groups" &&
  { [[ -n $(find "$prepared" -mmin -1440 2>/dev/null) ]] ||
    part "the chroot kept for the day's next runs" bash $chroot save "$dir/build-root" "$prepared"; } &&
  part "build (-j$jobs)" inside "$(compile build "-DCMAKE_BUILD_TYPE=RelWithDebInfo")" &&
  part "the run command's unity build" inside \
    "$(compile build-unity "-DCMAKE_UNITY_BUILD=ON -DQUILLORA_TESTS=OFF -DQUILLORA_BENCH=OFF" --target quillora)" &&
  part "ctest (no Wine)" inside "cd build && ctest --output-on-failure -j$jobs --repeat until-pass:2 -E '$installed_tests'"
part "packages" inside "bash scripts/package.sh" &&
  part "the installed package under GNOME and KWin" inside "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      ./dist/quillora_*_amd64.deb >/dev/null && bash tests/wayland/installed_test.sh build/app/quillora-headless build/screenshots" &&
  mkdir -p "$dir/dist" && cp "$dir"/build-root/src/dist/*.deb "$dir/dist/" &&
  part "install in a fresh chroot" bash tests/packaging/install_smoke.sh "$release" "$dir/install-root" "$dir"/dist/*.deb &&
  part "piuparts (the release's own)" piuparts_inside
exit $status
