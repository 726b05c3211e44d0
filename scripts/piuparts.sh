#!/usr/bin/env bash
# Checks Debian packages as Debian checks its own: piuparts installs each one
# with its dependencies into a clean tree of their Debian release, removes and
# purges it, and fails when anything is left behind. The clean tree is made
# with mmdebstrap from this machine's Debian mirror and kept for a day in
# build/piuparts/.
# Usage: scripts/piuparts.sh [--release CODENAME] [PACKAGE.deb...]
#   The release defaults to this machine's (bookworm, trixie). Without
#   packages: every dist/*.deb, built with scripts/package.sh when there is
#   none. Needs root (or sudo) and the package sources' network.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh piuparts

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
if [[ ${1:-} == --release ]]; then
  release=${2:?usage: piuparts.sh [--release CODENAME] [PACKAGE.deb...]}
  shift 2
fi
debs=("$@")
if ((${#debs[@]} == 0)); then
  # dist/ may hold other releases' packages too (scripts/release.sh): this release's only.
  case $release in bookworm) number=12 ;; trixie) number=13 ;; *) number="" ;; esac
  shopt -s nullglob
  debs=(dist/*+deb${number}u1_amd64.deb)
  if ((${#debs[@]} == 0)); then
    bash scripts/package.sh >/dev/null
    debs=(dist/*+deb${number}u1_amd64.deb)
  fi
  shopt -u nullglob
fi
for deb in "${debs[@]}"; do
  [[ -f $deb ]] || { echo "piuparts.sh: no such package: $deb" >&2; exit 2; }
done

source scripts/lib.sh
as_root || { echo "piuparts.sh: piuparts needs root or sudo" >&2; exit 1; }

work=build/piuparts
mkdir -p "$work"
base=$work/$release.tar.gz
# Lanes of several releases may run at once: one maker of each tree.
exec 9>"$base.lock"
flock 9
if [[ -z $(find "$base" -mmin -1440 2>/dev/null) ]]; then
  echo "piuparts.sh: making a clean $release tree ($base)"
  rm -f "$base"
  "${AS_ROOT[@]}" mmdebstrap --quiet --variant=apt "$release" "$base.tmp.tar.gz" "$(bash scripts/debian-chroot.sh mirror)"
  mv "$base.tmp.tar.gz" "$base"
fi
flock -u 9
host=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
ignore=()
# Debian 13's debconf keeps its temporary folder in /var/cache/debconf/tmp.ci;
# Debian 12's piuparts does not know it for debconf's own and reports it left
# after the purge. Where the machine's piuparts is older than the release, it
# is told so; the release's own piuparts knows (scripts/lane.sh runs this in a
# chroot of the release, with its piuparts).
[[ $host == bookworm && $release != bookworm ]] && ignore=(--ignore=/var/cache/debconf/tmp.ci/)

status=0
for deb in "${debs[@]}"; do
  log=$work/$(basename "$deb" .deb).log
  "${AS_ROOT[@]}" rm -f "$log"  # piuparts adds to an old log
  if "${AS_ROOT[@]}" piuparts --basetgz="$base" --distribution="$release" --no-upgrade-test "${ignore[@]}" \
      --log-file="$log" "$deb" >/dev/null 2>&1; then
    echo "piuparts ($release): $(basename "$deb"): $(grep -o 'PASS: .*' "$log" | tail -n 1)"
  else
    echo "piuparts ($release): $(basename "$deb"): FAILED; the end of $log:"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
