#!/usr/bin/env bash
# Builds every release file into dist/: the Debian packages of each supported
# Debian release, each built on that release (this machine's here, the others
# in a clean chroot of theirs, scripts/debian-chroot.sh), and the Windows
# program's zip and installer; dist/SHA256SUMS covers them all (signed when
# QUILLORA_GPG_KEY is set, scripts/release-lib.sh).
# Usage: scripts/release.sh   (QUILLORA_RELEASES: the Debian releases, default "bookworm trixie")
# Needs root (or sudo) and the Debian mirror's network for the chroots.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-lib.sh  # the release time, SHA256SUMS
scripts/deps.sh piuparts        # mmdebstrap
here=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
bash scripts/package.sh
for release in ${QUILLORA_RELEASES:-bookworm trixie}; do
  [[ $release == "$here" ]] && continue
  dir=$PWD/build/release-$release
  echo "Debian packages for $release, in a clean chroot ($dir)"
  bash scripts/debian-chroot.sh make "$release" "$dir"
  bash scripts/debian-chroot.sh copy "$dir"
  # The chroot's copy has no history: the release time comes along.
  bash scripts/debian-chroot.sh run "$dir" bash -c \
    "cd /src && SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH bash scripts/package.sh" >"$dir.log" 2>&1 ||
    { echo "release.sh: the $release packages failed; the end of $dir.log:" >&2; tail -n 30 "$dir.log" >&2; exit 1; }
  for deb in "$dir"/src/dist/quillora*_amd64.deb; do
    cp "$deb" dist/
    write_sums dist "dist/$(basename "$deb")"
    echo "Debian package: dist/$(basename "$deb")"
  done
done
bash scripts/build-windows.sh
echo "Release files and their checksums: dist/SHA256SUMS"
