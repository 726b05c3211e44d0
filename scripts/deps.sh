#!/usr/bin/env bash
# Installs the Debian packages a step needs, only those that are missing.
# Usage: scripts/deps.sh GROUP...   (groups: build server run quick package test web windows release piuparts)
# Works on Debian 12 (bookworm) and 13 (trixie): names that differ between
# releases are written @name in the groups and looked up in RELEASE_NAMES.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

# The release this runs on, from /etc/os-release (QUILLORA_OS_RELEASE names
# another file, for tests).
release=$(. "${QUILLORA_OS_RELEASE:-/etc/os-release}" && echo "${VERSION_CODENAME:-}")

# A package's name per release: "-" where that release has none (the name is
# then left out there). A release missing from the table takes the newest
# column, as testing and unstable follow the newest stable.
RELEASE_COLUMNS="bookworm trixie"
RELEASE_NAMES='
@clang           clang-14            clang-19
@clang-rt        libclang-rt-14-dev  libclang-rt-19-dev
@atk-bridge      libatk-bridge2.0-0  libatk-bridge2.0-0t64
@fltk-dev        libfltk1.3-dev      libfltk1.4-dev
@wayland         -                   sway
@wl-shot         -                   grim
@wl-type         -                   wtype
@wayland-dev     -                   libwayland-dev
@wl-protocols    -                   wayland-protocols
@libdecor-plugin -                   libdecor-0-plugin-1-cairo
@gnome-shell     -                   gnome-shell
@glib-tools      -                   libglib2.0-bin
@kwin            -                   kwin-wayland
@kwin-breeze     -                   kwin-style-breeze
'

declare -A GROUP=(
  [build]="cmake make g++ pkg-config libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev @fltk-dev libfontconfig-dev libfreetype-dev fonts-noto-cjk fontconfig python3-fonttools libicu-dev libatk1.0-dev libatk-bridge2.0-dev libdbus-1-dev @wayland-dev @wl-protocols"
  # The web page's server alone (cmake -DQUILLORA_DESKTOP=OFF), as a site's server builds it.
  [server]="cmake make g++ pkg-config libicu-dev"
  # FLTK 1.4 draws Wayland title bars through libdecor, which only recommends
  # the plugin that draws them: without one a window has none. The package's
  # own choice, so that the tests see what its users see.
  [run]="xdg-utils @atk-bridge @libdecor-plugin"
  # What the quick tier's scripts call besides the build (scripts/test.sh quick).
  [quick]="curl faketime"
  [package]="dpkg-dev file"
  [test]="ccache curl xvfb xauth xdotool imagemagick faketime x11-apps x11-utils x11-xserver-utils @clang @clang-rt locales tzdata time desktop-file-utils appstream lintian tesseract-ocr tesseract-ocr-chi-sim stress-ng util-linux dbus dbus-bin at-spi2-core orca speech-dispatcher python3-pyatspi python3-gi strace @wayland @wl-shot @wl-type @gnome-shell @glib-tools @kwin @kwin-breeze"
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

column=0
read -ra columns <<<"$RELEASE_COLUMNS"
for i in "${!columns[@]}"; do
  [[ ${columns[$i]} == "$release" ]] && column=$((i + 1))
done
if ((column == 0)); then
  column=${#columns[@]}
  echo "deps.sh: release '${release:-unknown}' is not among ${RELEASE_COLUMNS}; using ${columns[-1]}'s package names" >&2
fi
declare -A NAME=()
while read -r key names; do
  [[ -n $key ]] || continue
  read -ra per <<<"$names"
  NAME[$key]=${per[$((column - 1))]}
done <<<"$RELEASE_NAMES"

# What is installed, with what the installed packages provide: a virtual name
# (such as a library's pre-t64 name) counts as present when an installed
# package provides it, so it is not asked for again on every run.
declare -A INSTALLED=()
while IFS=$'\t' read -r pkg status provides; do
  [[ $status == "install ok installed" ]] || continue
  INSTALLED[$pkg]=1
  IFS=',' read -ra provided <<<"$provides"
  for p in "${provided[@]}"; do
    p=${p%%(*}; p=${p// /}
    [[ -n $p ]] && INSTALLED[$p]=1
  done
done < <(dpkg-query -W -f='${Package}\t${Status}\t${Provides}\n' 2>/dev/null)

wanted=()
for group in "$@"; do
  [[ -n "${GROUP[$group]:-}" ]] || { echo "deps.sh: unknown group $group" >&2; exit 2; }
  for pkg in ${GROUP[$group]}; do
    if [[ $pkg == @* ]]; then
      [[ -n ${NAME[$pkg]+set} ]] || { echo "deps.sh: $pkg is not in RELEASE_NAMES" >&2; exit 2; }
      pkg=${NAME[$pkg]}
      [[ $pkg == - ]] && continue
    fi
    pkg=${pkg%%:*}  # an architecture-qualified name is listed without it
    [[ -n ${INSTALLED[$pkg]:-} ]] || [[ " ${wanted[*]} " == *" $pkg "* ]] || wanted+=("$pkg")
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

# QUILLORA_DEPS_PRINT=1: only prints what would be installed (for tests).
if [[ -n ${QUILLORA_DEPS_PRINT:-} ]]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi
if [[ ${#wanted[@]} -gt 0 ]]; then
  echo "Installing: ${wanted[*]}"
  as_root || { echo "deps.sh: need root or sudo to install ${wanted[*]}" >&2; exit 1; }
  export DEBIAN_FRONTEND=noninteractive
  # Another apt (a desktop's updater, a first boot's setup) may hold the lock a while.
  lock=(-o DPkg::Lock::Timeout=600)
  "${AS_ROOT[@]}" apt-get "${lock[@]}" update -qq
  "${AS_ROOT[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
fi
if [[ -n $web ]] && ! node_recent_enough; then
  have=$(node_major)
  echo "deps.sh: the browser tests need Node.js $(node_needed) or newer with its npm (their npm packages say" \
    "so); this machine has ${have:+Node.js }${have:-none}, and Debian's nodejs is not newer." \
    "Install Node.js $(node_needed) or newer, then run scripts/deps.sh web again." >&2
  exit 1
fi
