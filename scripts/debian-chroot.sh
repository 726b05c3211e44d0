#!/usr/bin/env bash
# A clean Debian tree of a given release, made with mmdebstrap from the Debian
# mirror this machine's apt uses (no other host), and commands run in it.
#   scripts/debian-chroot.sh make RELEASE DIR [TAR]
#                                               a fresh tree in DIR (emptied first); the
#                                               release's base is cached for a day in
#                                               chroots/RELEASE.tar of cache_dir (lib.sh);
#                                               with TAR, that tree instead of the base
#   scripts/debian-chroot.sh save DIR TAR       DIR, its sources left out, as the tarball TAR
#   scripts/debian-chroot.sh run DIR COMMAND... COMMAND as root in DIR, with /proc, /dev
#                                               and /sys mounted for it alone, the sources
#                                               in /src when copied there
#   scripts/debian-chroot.sh copy DIR           the sources (tracked or new, not ignored)
#                                               into DIR/src
#   scripts/debian-chroot.sh mirror             prints that mirror's address
# Needs root (or sudo), mmdebstrap (scripts/deps.sh piuparts) and the mirror's network.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
as_root || { echo "debian-chroot.sh: needs root or sudo" >&2; exit 1; }

mirror() {  # the first Debian archive among apt's sources
  local tmp uri
  tmp=$(mktemp -d)
  bash "$root/scripts/debian-sources.sh" "$tmp" >/dev/null
  uri=$( { sed -n 's/^URIs:[ \t]*\([^ \t]*\).*/\1/p' "$tmp/debian.sources"
           sed -n 's/^deb-src \(\[[^]]*\] \)\?\([^ ]*\).*/\2/p' "$tmp/debian.list"; } | head -n 1)
  rm -rf "$tmp"
  echo "${uri:-http://deb.debian.org/debian}"
}

case ${1:-} in
  mirror) mirror ;;
  make)
    release=${2:?usage: debian-chroot.sh make RELEASE DIR} dir=${3:?usage: debian-chroot.sh make RELEASE DIR}
    cache=$(cache_dir)/chroots
    mkdir -p "$cache"
    base=$cache/$release.tar
    # One base per release at a time, though lanes may ask together.
    exec 9>"$base.lock"
    flock 9
    if [[ -z $(find "$base" -mmin -1440 2>/dev/null) ]]; then
      # mmdebstrap makes a tarball of a name ending in .tar, else a folder.
      "${AS_ROOT[@]}" rm -rf "$base" "$cache/new-$release.tar"
      "${AS_ROOT[@]}" mmdebstrap --quiet --variant=apt --include=ca-certificates,git \
        "$release" "$cache/new-$release.tar" "$(mirror)"
      "${AS_ROOT[@]}" mv "$cache/new-$release.tar" "$base"
    fi
    flock -u 9
    "${AS_ROOT[@]}" rm -rf "$dir"
    "${AS_ROOT[@]}" mkdir -p "$dir"
    "${AS_ROOT[@]}" tar -C "$dir" -xf "${4:-$base}"
    "${AS_ROOT[@]}" cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
    ;;
  save)
    dir=${2:?usage: debian-chroot.sh save DIR TAR} tar=${3:?usage: debian-chroot.sh save DIR TAR}
    "${AS_ROOT[@]}" tar -C "$dir" --exclude=./src --exclude=./tmp/* -cf "$tar.new" . &&
      "${AS_ROOT[@]}" mv "$tar.new" "$tar"
    ;;
  copy)
    dir=${2:?usage: debian-chroot.sh copy DIR}
    "${AS_ROOT[@]}" mkdir -p "$dir/src"
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done | tar --null -T - -cf -) |
      "${AS_ROOT[@]}" tar -C "$dir/src" -xf -
    ;;
  run)
    dir=${2:?usage: debian-chroot.sh run DIR COMMAND...}
    shift 2
    # The downloaded packages are kept per release for every chroot of it:
    # a run's later chroots install without the network.
    codename=$(. "$dir/etc/os-release" && echo "${VERSION_CODENAME:-unknown}")
    debs=$(cache_dir)/chroots/$codename-debs
    "${AS_ROOT[@]}" mkdir -p "$debs/partial"
    # So is the compiler's cache (ccache, in CCACHE_DIR), outside the sources'
    # folder so that a fresh clone's next run still finds what the last compiled.
    compiled=$(cache_dir)/ccache-$codename
    "${AS_ROOT[@]}" mkdir -p "$compiled"
    # A mount namespace of its own: the mounts go when the command ends, however it ends.
    "${AS_ROOT[@]}" unshare --mount --propagation private -- bash -c '
      dir=$1 debs=$2 compiled=$3; shift 3
      # The tree a mount point of its own, as a root is: a command in it can
      # then make private mounts too (unshare -m, mmdebstrap, piuparts).
      mount --bind "$dir" "$dir"
      mount --bind "$debs" "$dir/var/cache/apt/archives"
      mkdir -p "$dir/var/cache/ccache"
      mount --bind "$compiled" "$dir/var/cache/ccache"
      mount -t proc proc "$dir/proc"
      mount --rbind /dev "$dir/dev"
      mount -t sysfs sysfs "$dir/sys"
      mount -t tmpfs tmpfs "$dir/tmp"
      exec chroot "$dir" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 TERM=dumb CCACHE_DIR=/var/cache/ccache "$@"' _ "$dir" "$debs" "$compiled" "$@"
    ;;
  *)
    echo "usage: debian-chroot.sh make RELEASE DIR [TAR] | save DIR TAR | copy DIR | run DIR COMMAND... | mirror" >&2
    exit 2
    ;;
esac
