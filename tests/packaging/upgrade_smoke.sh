#!/usr/bin/env bash
# A machine upgraded from Debian 12 to 13 with the packages installed: 12's
# packages installed in a fresh bookworm chroot, the chroot upgraded to
# trixie with 13's packages offered from a local repository, and then 13's
# build in place (its version sorts higher) and the server answering.
# Usage: upgrade_smoke.sh DIR DEBS12_DIR DEBS13_DIR   (DIR: the chroot, made afresh)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:?usage: upgrade_smoke.sh DIR DEBS12_DIR DEBS13_DIR}
old=${2:?usage: upgrade_smoke.sh DIR DEBS12_DIR DEBS13_DIR} new=${3:?usage: upgrade_smoke.sh DIR DEBS12_DIR DEBS13_DIR}
chroot=$root/scripts/debian-chroot.sh
bash "$chroot" make bookworm "$dir" || exit 1
mkdir -p "$dir/debs/12" "$dir/debs/13"
cp "$old"/quillora*_amd64.deb "$dir/debs/12/"
cp "$new"/quillora*_amd64.deb "$dir/debs/13/"
(cd "$dir/debs/13" && dpkg-scanpackages --multiversion . /dev/null >Packages 2>/dev/null) || exit 1
cp "$root/tests/lib.sh" "$dir/debs/lib.sh"
cat >"$dir/debs/upgrade.sh" <<'UPGRADE'
set -uo pipefail
source /debs/lib.sh
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq && apt-get install -y -qq ./debs/12/*.deb >/tmp/apt.txt 2>&1
check "Debian 12's packages install" bash -c 'dpkg-query -W -f="\${Version}" quillora-future | grep -q "+deb12u1$"'
# The release changed as a machine's administrator changes it, plus the local repository.
sed -i 's/bookworm/trixie/g' /etc/apt/sources.list
echo "deb [trusted=yes] file:/debs/13 ./" >/etc/apt/sources.list.d/quillora.list
apt-get update -qq >/tmp/update.txt 2>&1 &&
  apt-get -y -qq -o Dpkg::Options::=--force-confnew full-upgrade >/tmp/upgrade.txt 2>&1
check "the upgrade to Debian 13 completes" grep -q '^VERSION_CODENAME=trixie' /etc/os-release
for package in quillora quillora-future; do
  check "$package: Debian 13's build replaced 12's" \
    bash -c 'dpkg-query -W -f="\${Version}" "$1" | grep -q "+deb13u1$"' _ $package
done
port=18432
quillora-future --listen 127.0.0.1:$port >/tmp/server.txt 2>&1 &
server=$!
for _ in $(seq 100); do grep -q "listening on" /tmp/server.txt && break; sleep 0.1; done
apt-get install -y -qq --no-install-recommends curl >/dev/null 2>&1
check "the server answers the page after the upgrade" bash -c \
  'page=$(curl -sf "http://127.0.0.1:$1/quillora/future.php?date_time=19860121") && grep -q "id=\"next-birthday\"" <<<"$page"' _ $port
kill "$server" 2>/dev/null
((FAILURES == 0)) || { tail -n 20 /tmp/upgrade.txt; cat /tmp/server.txt; }
exit $((FAILURES > 0))
UPGRADE
bash "$chroot" run "$dir" bash /debs/upgrade.sh
