#!/usr/bin/env bash
# scripts/release.sh as it runs, in a copy of the tree whose builds are
# stand-ins that write small files: this machine's packages built here, the
# other release's in its chroot with the release time of this commit, the
# Windows files, and dist/SHA256SUMS covering all of them; a chroot build that
# fails stops the release with the end of its log. The real builds are the
# package, Windows and reproducibility tests'.
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
other=trixie
[[ $here == trixie ]] && other=bookworm

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/packaging/linux"
cp "$root"/scripts/{release.sh,release-lib.sh,source-date-epoch.sh} "$tree/scripts/"
cp "$root/packaging/linux/changelog.in" "$tree/packaging/linux/"
stub() { cat >"$tree/scripts/$1" && chmod +x "$tree/scripts/$1"; }
stub deps.sh <<'STUB'
true
STUB
# The packages of the release it runs on (FAKE_RELEASE in a chroot), holding
# the release time they were made with.
stub package.sh <<'STUB'
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-lib.sh
release=${FAKE_RELEASE:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
[[ $release != "${FAIL_RELEASE:-}" ]] || { echo "the $release build broke"; exit 1; }
mkdir -p dist
for name in quillora quillora-future; do echo "$SOURCE_DATE_EPOCH" >"dist/${name}_1+${release}_amd64.deb"; done
write_sums dist dist/*_"1+${release}"_amd64.deb
STUB
stub build-windows.sh <<'STUB'
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-lib.sh
echo exe >dist/quillora-1-win64.zip
write_sums dist dist/quillora-1-win64.zip
STUB
# A chroot: a folder with its release, the sources copied without their
# history, and a command run there without the caller's environment's time.
stub debian-chroot.sh <<'STUB'
set -euo pipefail
case $1 in
  make) mkdir -p "$3" && echo "$2" >"$3/release" ;;
  copy) mkdir -p "$2/src" && (cd "$(dirname "$0")/.." && tar --exclude=./.git --exclude=./dist --exclude=./build -cf - .) |
          tar -C "$2/src" -xf - ;;
  run) dir=$2; shift 2; env -u SOURCE_DATE_EPOCH GIT_CEILING_DIRECTORIES="$dir" FAKE_RELEASE="$(cat "$dir/release")" bash -c "${3//\/src/$dir/src}" ;;
esac
STUB
git -C "$tree" init -q && git -C "$tree" add -A &&
  GIT_COMMITTER_DATE=@1700000000 git -C "$tree" -c user.name=t -c user.email=t@t commit -q -m release

(cd "$tree" && env -u SOURCE_DATE_EPOCH bash scripts/release.sh) >"$work/out.txt" 2>&1
code=$?
check "release.sh ends with exit code 0" eq "$code" 0
((code == 0)) || tail -n 20 "$work/out.txt"
for f in "quillora_1+$here" "quillora-future_1+$here" "quillora_1+$other" "quillora-future_1+$other"; do
  check "dist holds ${f}_amd64.deb" test -f "$tree/dist/${f}_amd64.deb"
done
check "dist holds the Windows files" test -f "$tree/dist/quillora-1-win64.zip"
check "SHA256SUMS names every file in dist" \
  eq "$(cd "$tree/dist" && ls | grep -vx SHA256SUMS | tr '\n' ' ')" "$(awk '{print $2}' "$tree/dist/SHA256SUMS" | tr '\n' ' ')"
check "... and each sum is right" bash -c "cd '$tree/dist' && sha256sum --quiet -c SHA256SUMS"
check "$other's packages carry this commit's time" eq "$(cat "$tree/dist/quillora_1+${other}_amd64.deb")" 1700000000
check "this machine's release is built here, not in a chroot" test ! -e "$tree/build/release-$here"
grep '^release.sh\|^Debian package' "$work/out.txt" | sed 's/^/    /'

rm -rf "$tree/dist"
(cd "$tree" && FAIL_RELEASE=$other bash scripts/release.sh) >"$work/out.txt" 2>&1
check "a chroot's failed build fails the release" test "$?" -ne 0
check "... naming the release, with the end of its log" \
  grep -qzE "the $other packages failed.*the $other build broke" "$work/out.txt"
check "... before the Windows build" test ! -e "$tree/dist/quillora-1-win64.zip"
finish
