#!/usr/bin/env bash
# The server package's maintainer scripts in a scratch root, as dpkg runs them
# with --root (DPKG_ROOT set): the units are installed by the component,
# instances enabled with `systemctl --root` as an administrator would; after
# removal no enable link is left, while the administrator's own drop-in stays.
# Usage: maintainer_scripts_test.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/lib.sh"
command -v systemctl >/dev/null || { echo "skipped: systemctl is missing (scripts/deps.sh web)"; exit 77; }
scripts=$root/packaging/future
R=$(mktemp -d)
trap 'rm -rf "$R"' EXIT
cmake --install "$1" --component future --prefix "$R/usr" >"$R/install.txt" 2>&1
check "the component installs into the scratch root" eq "$?" 0
systemctl --root="$R" enable quillora-future@8080.service quillora-future@8081.service \
  quillora-future@8080.socket quillora-future@8081.socket >"$R/enable.txt" 2>&1
check "systemctl enables two instances and their sockets" eq "$?" 0
links() { find "$R/etc/systemd/system" -type l -name 'quillora-future@*' | sort; }
check "... four enable links" eq "$(links | wc -l)" 4
mkdir -p "$R/etc/systemd/system/quillora-future@.service.d"
printf '[Service]\nEnvironment="QUILLORA_FUTURE_OPTIONS=--time-zone UTC"\n' \
  >"$R/etc/systemd/system/quillora-future@.service.d/zone.conf"

export DPKG_ROOT=$R
check "postinst configure (an upgrade) runs" sh "$scripts/postinst" configure 1.0.0.0
check "prerm remove runs" sh "$scripts/prerm" remove
rm -f "$R"/usr/lib/systemd/system/quillora-future@.*  # dpkg removes the files
check "postrm remove runs" sh "$scripts/postrm" remove
check "no enable link left" eq "$(links)" ""
check "the administrator's drop-in stays" test -f "$R/etc/systemd/system/quillora-future@.service.d/zone.conf"
check "postrm purge runs again without complaint" sh "$scripts/postrm" purge
echo "$FAILURES failed"
exit $((FAILURES > 0))
