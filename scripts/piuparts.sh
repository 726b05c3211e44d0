#!/usr/bin/env bash
# Checks Debian packages as Debian checks its own: piuparts installs each one
# with its dependencies into a clean Debian 12 tree, removes and purges it, and
# fails when anything is left behind. The clean tree is made with mmdebstrap
# from this machine's package sources and kept for a day in build/piuparts/.
# Usage: scripts/piuparts.sh [PACKAGE.deb...]
#   Without arguments: every dist/*.deb, built with scripts/package.sh when
#   there is none. Needs root (or sudo) and the package sources' network.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh piuparts

debs=("$@")
if ((${#debs[@]} == 0)); then
  shopt -s nullglob
  debs=(dist/*.deb)
  if ((${#debs[@]} == 0)); then
    bash scripts/package.sh >/dev/null
    debs=(dist/*.deb)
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
base=$work/bookworm.tar.gz
if [[ -z $(find "$base" -mmin -1440 2>/dev/null) ]]; then
  echo "piuparts.sh: making a clean Debian 12 tree ($base)"
  rm -f "$base"
  "${AS_ROOT[@]}" mmdebstrap --quiet --variant=apt bookworm "$base.tmp.tar.gz"
  mv "$base.tmp.tar.gz" "$base"
fi

status=0
for deb in "${debs[@]}"; do
  log=$work/$(basename "$deb" .deb).log
  "${AS_ROOT[@]}" rm -f "$log"  # piuparts adds to an old log
  if "${AS_ROOT[@]}" piuparts --basetgz="$base" --distribution=bookworm --no-upgrade-test \
      --log-file="$log" "$deb" >/dev/null 2>&1; then
    echo "piuparts: $(basename "$deb"): $(grep -o 'PASS: .*' "$log" | tail -n 1)"
  else
    echo "piuparts: $(basename "$deb"): FAILED; the end of $log:"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
