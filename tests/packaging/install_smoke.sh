#!/usr/bin/env bash
# The packages of one Debian release as a new user meets them, in a fresh
# chroot of that release: `apt install ./…` of both, `quillora --version`,
# the accessibility modules' libraries all found, the window mapped under
# Xvfb and a birth date taken (the message box that opens the result page),
# and the server answering the page.
# Usage: install_smoke.sh RELEASE DIR DEB...   (DIR: the chroot, made afresh)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
release=${1:?usage: install_smoke.sh RELEASE DIR DEB...} dir=${2:?usage: install_smoke.sh RELEASE DIR DEB...}
shift 2
chroot=$root/scripts/debian-chroot.sh
bash "$chroot" make "$release" "$dir" || exit 1
mkdir -p "$dir/debs"
cp "$@" "$dir/debs/"
cp "$root/tests/lib.sh" "$dir/debs/lib.sh"
cat >"$dir/debs/smoke.sh" <<'SMOKE'
set -uo pipefail
source /debs/lib.sh
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq && apt-get install -y -qq ./debs/*.deb >/tmp/apt.txt 2>&1
check "apt installs both packages" dpkg-query -W quillora quillora-future
[[ $FAILURES == 0 ]] || { tail -n 20 /tmp/apt.txt; exit 1; }
# The tools of the check itself, after the packages brought what they need.
apt-get install -y -qq --no-install-recommends xvfb xauth xdotool curl >/dev/null 2>&1
check "quillora --version" bash -c 'quillora --version | grep -q "^Quillora 1\."'
for module in /usr/lib/*/quillora/a11y-*.so; do
  check "$(basename "$module"): every library it needs is found" bash -c '! ldd "$1" | grep -q "not found"' _ "$module"
done
fd=$(mktemp)
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$fd" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -s $fd ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$fd")
quillora >/tmp/quillora.txt 2>&1 &
app=$!
win=""
for _ in $(seq 100); do win=$(xdotool search --name '^Quillora$' 2>/dev/null | head -n 1); [[ -n $win ]] && break; sleep 0.1; done
check "the window maps" test -n "$win"
# No window manager: the window is given the keyboard by hand.
xdotool windowfocus --sync "$win" 2>/dev/null
for _ in $(seq 50); do [[ $(xdotool getwindowfocus 2>/dev/null) == "$win" ]] && break; sleep 0.1; done
xdotool type --delay 100 19860121; xdotool key Tab; xdotool key space
box=""
for _ in $(seq 100); do box=$(xdotool search --name '^Quillora.' 2>/dev/null | head -n 1); [[ -n $box ]] && break; sleep 0.1; done
check "a birth date starts the counting: its message box opens" test -n "$box"
kill "$app" "$xvfb" 2>/dev/null
port=18431
quillora-future --listen 127.0.0.1:$port >/tmp/server.txt 2>&1 &
server=$!
for _ in $(seq 100); do grep -q "listening on" /tmp/server.txt && break; sleep 0.1; done
check "the server answers the page" bash -c \
  'page=$(curl -sf "http://127.0.0.1:$1/quillora/future.php?date_time=19860121") && grep -q "id=\"next-birthday\"" <<<"$page"' _ $port
kill "$server"
exit $((FAILURES > 0))
SMOKE
bash "$chroot" run "$dir" bash /debs/smoke.sh
