#!/usr/bin/env bash
# Installs the Debian packages a step needs, only those that are missing.
# Usage: scripts/deps.sh GROUP...   (groups: build server run quick package test web windows release piuparts)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

declare -A GROUP=(
  [build]="cmake make g++ pkg-config libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev libfltk1.3-dev libfontconfig-dev libfreetype-dev fonts-noto-cjk fontconfig libicu-dev libatk1.0-dev libatk-bridge2.0-dev libdbus-1-dev"
  # The web page's server alone (cmake -DQUILLORA_DESKTOP=OFF), as a site's server builds it.
  [server]="cmake make g++ pkg-config libicu-dev"
  [run]="xdg-utils libatk-bridge2.0-0"
  # What the quick tier's scripts call besides the build (scripts/test.sh quick).
  [quick]="curl faketime"
  [package]="dpkg-dev file"
  [test]="curl xvfb xauth xdotool imagemagick faketime x11-apps x11-utils x11-xserver-utils clang-14 libclang-rt-14-dev locales tzdata time desktop-file-utils appstream lintian tesseract-ocr tesseract-ocr-chi-sim stress-ng util-linux dbus dbus-bin at-spi2-core orca speech-dispatcher python3-pyatspi python3-gi strace"
  # The web page's tests and benchmark: nginx in front, chromium as the browser
  # (driven from Node.js), wrk for load, systemd-analyze and strace for the unit,
  # python3 for many slow or held connections at once.
  # python3-icalendar reads the calendar file back as a calendar program would.
  [web]="nginx-light chromium wrk curl openssl ca-certificates systemd strace python3 python3-icalendar"
  [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine64 wine dpkg-dev xz-utils fonts-arphic-uming nsis zip osslsigncode"
  # Release checks: a second build compared with the first, signatures made and checked.
  [release]="diffoscope-minimal gnupg faketime osslsigncode"
  [piuparts]="piuparts mmdebstrap"
)
# Debian 13 builds on FLTK 1.4, native on Wayland, and tests it under a
# headless Wayland compositor.
if grep -qx 'VERSION_CODENAME=trixie' /etc/os-release 2>/dev/null; then
  GROUP[build]=${GROUP[build]/libfltk1.3-dev/libfltk1.4-dev}
  GROUP[test]+=" sway grim wtype"
fi

wanted=()
for group in "$@"; do
  [[ -n "${GROUP[$group]:-}" ]] || { echo "deps.sh: unknown group $group" >&2; exit 2; }
  for pkg in ${GROUP[$group]}; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      wanted+=("$pkg")
    fi
  done
done
# The browser tests' npm packages name the oldest Node.js each runs on
# (engines in the lock file); the machine needs the newest of those.
node_needed() {
  grep -o '"node": *">=[0-9]*' "$here/../tests/browser/package-lock.json" | grep -o '[0-9]*$' | sort -n | tail -n 1
}
node_major() { node --version 2>/dev/null | sed -n 's/^v\([0-9]*\)\..*/\1/p'; }
node_recent_enough() {
  local major
  major=$(node_major)
  command -v npm >/dev/null && [[ -n $major ]] && ((major >= $(node_needed)))
}
web=""
[[ " $* " == *" web "* ]] && web=1
# Node.js may come from elsewhere than Debian (with its own npm): only when
# there is none recent enough are Debian's nodejs and npm installed.
if [[ -n $web ]] && ! node_recent_enough; then
  wanted+=(nodejs npm)
fi

if [[ ${#wanted[@]} -gt 0 ]]; then
  echo "Installing: ${wanted[*]}"
  as_root || { echo "deps.sh: need root or sudo to install ${wanted[*]}" >&2; exit 1; }
  export DEBIAN_FRONTEND=noninteractive
  "${AS_ROOT[@]}" apt-get update -qq
  "${AS_ROOT[@]}" apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
fi
if [[ -n $web ]] && ! node_recent_enough; then
  have=$(node_major)
  echo "deps.sh: the browser tests need Node.js $(node_needed) or newer with its npm (their npm packages say" \
    "so); this machine has ${have:+Node.js }${have:-none}, and Debian's nodejs is not newer." \
    "Install Node.js $(node_needed) or newer, then run scripts/deps.sh web again." >&2
  exit 1
fi
