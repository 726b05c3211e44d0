#!/usr/bin/env bash
# Which apt sources the Windows build's libpng step takes its source from:
# Debian's own archives, release suite only, every field carried over; never a
# third-party repository, a disabled entry or a suite without source files.
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/debian-sources.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok - $1"; else echo "not ok - $1"; failures=$((failures + 1)); fi
}
same() {  # same EXPECTED_FILE ACTUAL_FILE
  diff -u "$1" "$2" || return 1
}
setup() {  # setup NAME: an apt configuration of its own for scenario NAME
  mkdir -p "$work/$1/parts"
  printf 'Dir::Etc::sourcelist "%s";\nDir::Etc::sourceparts "%s";\n' "$work/$1/sources.list" "$work/$1/parts" \
    >"$work/$1/apt.conf"
}

# A machine with Debian's sources beside third-party ones, in both formats.
setup mixed
cat >"$work/mixed/parts/debian.sources" <<'SOURCES'
# Debian 12's own file: the release suite kept, -updates and -security dropped.
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

# Disabled: left out.
Enabled: no
Types: deb
URIs: http://ftp.cn.debian.org/debian
Suites: bookworm
Components: main

# Field names in any case, a multi-line Signed-By naming two Debian keyrings
# and other fields: carried over as written.
types: deb-src deb
uris: https://snapshot.debian.org/archive/debian/20250520T000000Z
suites: bookworm
components: main contrib
check-valid-until: no
signed-by:
 /usr/share/keyrings/debian-archive-bookworm-stable.gpg
 /usr/share/keyrings/debian-archive-bookworm-automatic.gpg
SOURCES
cat >"$work/mixed/parts/vendor.sources" <<'SOURCES'
# A vendor's repository with its own key and no source packages.
Types: deb
URIs: https://repo.vendor.example/debian
Suites: bookworm
Components: main
Signed-By: /etc/apt/keyrings/vendor.gpg

# A Debian keyring first, then the vendor's: not Debian's alone.
Types: deb
URIs: https://mirror.example/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg /etc/apt/keyrings/vendor.gpg

# An embedded key: nothing tells that it is Debian's.
Types: deb
URIs: https://other.example/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZ
 -----END PGP PUBLIC KEY BLOCK-----
SOURCES
cat >"$work/mixed/sources.list" <<'LIST'
# deb http://deb.debian.org/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] https://mirrors.example.cn/debian/ bookworm main non-free-firmware
deb-src [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] https://mirrors.example.cn/debian/ bookworm main non-free-firmware
deb http://ftp.de.debian.org/debian bookworm main  # the installer's line, no key named
deb http://security.debian.org/debian-security bookworm-security main
deb https://download.vendor.example/linux/debian bookworm stable
deb [signed-by=/etc/apt/keyrings/node.gpg] https://deb.node.example/node_20.x nodistro main
deb cdrom:[Debian GNU/Linux 12]/ bookworm main
LIST
echo 'deb http://deb.debian.org/debian bookworm main' >"$work/mixed/parts/old.list.disabled"
cat >"$work/mixed/want.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
uris: https://snapshot.debian.org/archive/debian/20250520T000000Z
Suites: bookworm
components: main contrib
check-valid-until: no
signed-by:
 /usr/share/keyrings/debian-archive-bookworm-stable.gpg
 /usr/share/keyrings/debian-archive-bookworm-automatic.gpg

SOURCES
cat >"$work/mixed/want.list" <<'LIST'
deb-src [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] https://mirrors.example.cn/debian/ bookworm main non-free-firmware
deb-src http://ftp.de.debian.org/debian bookworm main
LIST
APT_CONFIG=$work/mixed/apt.conf bash "$script" "$work/mixed/out" 2>"$work/mixed/err.txt"
check "Debian's archives are found among third-party ones" test $? -eq 0
check "deb822: Debian's release suites, every field as written" same "$work/mixed/want.sources" "$work/mixed/out/debian.sources"
check "one-line: Debian's entries once each, options as written" same "$work/mixed/want.list" "$work/mixed/out/debian.list"

# Nothing of Debian's left: a clear failure that names what it read.
setup none
cat >"$work/none/parts/debian.sources" <<'SOURCES'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Enabled: no
SOURCES
echo 'deb http://security.debian.org/debian-security bookworm-security main' >"$work/none/sources.list"
APT_CONFIG=$work/none/apt.conf bash "$script" "$work/none/out" 2>"$work/none/err.txt"
check "without a Debian archive it fails" test $? -eq 1
check "... saying what is missing" grep -q "no Debian package archive with a release suite" "$work/none/err.txt"
check "... and naming the files it read" grep -qF "$work/none/parts/debian.sources" "$work/none/err.txt"

echo "$failures failed"
exit $((failures > 0))
