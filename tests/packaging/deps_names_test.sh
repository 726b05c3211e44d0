#!/usr/bin/env bash
# scripts/deps.sh names packages for the release it runs on, and counts a name
# that an installed package provides as installed: a fake /etc/os-release and
# a fake dpkg-query stand for Debian 12 and 13.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
# Installed: only the t64 ATK bridge, which provides the old name.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
printf 'libatk-bridge2.0-0t64\tinstall ok installed\tlibatk-bridge2.0-0 (= 2.56.2-1)\n'
FAKE
chmod +x "$work/bin/dpkg-query"
wanted() {  # wanted CODENAME GROUP...: what deps.sh would install there
  printf 'ID=debian\nVERSION_CODENAME=%s\n' "$1" >"$work/os-release"
  PATH=$work/bin:$PATH QUILLORA_OS_RELEASE=$work/os-release QUILLORA_DEPS_PRINT=1 \
    bash "$root/scripts/deps.sh" "${@:2}" 2>/dev/null | tr '\n' ' '
}
has() { [[ " $1 " == *" $2 "* ]] || { echo "    '$2' not in: $1"; return 1; }; }
lacks() { [[ " $1 " != *" $2 "* ]] || { echo "    '$2' in: $1"; return 1; }; }
check "Debian 12: clang 14 and its runtime" bash -c "$(declare -f has); has '$(wanted bookworm test)' clang-14 && has '$(wanted bookworm test)' libclang-rt-14-dev"
check "Debian 13: clang 19 and its runtime" bash -c "$(declare -f has); has '$(wanted trixie test)' clang-19 && has '$(wanted trixie test)' libclang-rt-19-dev"
check "Debian 13: no clang 14" lacks "$(wanted trixie test)" clang-14
check "Debian 13: the installed t64 bridge is not asked for again" lacks "$(wanted trixie run)" libatk-bridge2.0-0t64
check "Debian 12: the old name, provided by what is installed, is not asked for" lacks "$(wanted bookworm run)" libatk-bridge2.0-0
check "an unknown release takes the newest names" has "$(wanted forky test)" clang-19
finish
