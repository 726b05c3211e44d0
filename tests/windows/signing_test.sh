#!/usr/bin/env bash
# Signing, with a throwaway self-signed certificate and GnuPG key made here:
# the zip's quillora.exe, the installer and the uninstaller it writes carry
# Authenticode signatures that osslsigncode accepts, the signed program still
# runs under Wine, and gpg accepts SHA256SUMS.asc for sums that check. Without
# keys nothing is signed and nothing fails.
# Usage: signing_test.sh BUILD_DIR WORK_DIR [WHY_NOT]
# Exits 77 (skipped) with the reason when a tool or this build's .exe is missing.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/x11/lib.sh"
[[ -z ${3:-} ]] || skip "$3"
build=$(realpath "$1")
work=$(realpath -m "$2")
[[ -f $build/windows/app/quillora.exe ]] || skip "$build/windows/app/quillora.exe was not built"
for tool in osslsigncode gpg openssl makensis zip wine unzip; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh windows release)"
done
rm -rf "$work"
mkdir -p "$work/gnupg" "$work/home"
chmod 700 "$work/gnupg"

# The maker's keys, for this test only.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=Quillora test signer" -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1
export GNUPGHOME=$work/gnupg
trap 'gpgconf --kill gpg-agent' EXIT  # the agent gpg starts would outlive the test
gpg --batch --passphrase '' --quick-gen-key 'Quillora test <test@quillora.invalid>' ed25519 sign 1d >/dev/null 2>&1
check "the throwaway keys are made" test -s "$work/cert.pem" -a -n "$(gpg --list-secret-keys test@quillora.invalid 2>/dev/null)"

release() {  # release OUT_DIR: the zip and the installer of this build into OUT_DIR
  bash "$root/scripts/make-windows-zip.sh" "$build" "$1" >/dev/null &&
    bash "$root/scripts/make-windows-installer.sh" "$build" "$1" >/dev/null
}
verified() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.txt" 2>&1; }

# Without keys: nothing signed, nothing fails.
release "$work/unsigned"
check "without keys: the release is made" eq $? 0
unzip -q -o -d "$work/unsigned" "$work/unsigned"/quillora-*-win64.zip
check "without keys: quillora.exe carries no signature" bash -c "! osslsigncode verify -in $work/unsigned/quillora-*-win64/quillora.exe >/dev/null 2>&1"
check "without keys: no SHA256SUMS.asc" test ! -e "$work/unsigned/SHA256SUMS.asc"
check "without keys: the zip's quillora.exe is the build's" cmp -s "$work"/unsigned/quillora-*-win64/quillora.exe "$build/windows/app/quillora.exe"

QUILLORA_SIGN_CERT=$work/cert.pem QUILLORA_SIGN_KEY=$work/key.pem QUILLORA_GPG_KEY=test@quillora.invalid release "$work/signed"
check "with keys: the release is made" eq $? 0
unzip -q -o -d "$work/signed" "$work/signed"/quillora-*-win64.zip
exe=$(ls "$work"/signed/quillora-*-win64/quillora.exe)
setup=$(ls "$work"/signed/quillora-*-setup.exe)
check "with keys: osslsigncode accepts the zip's quillora.exe" verified "$exe"
check "with keys: the signature names the program" grep -q 'Text description: 生逢何时 (Quillora)' "$work/verify.txt"
check "with keys: osslsigncode accepts the installer" verified "$setup"
check "with keys: gpg accepts SHA256SUMS.asc" gpg --batch --verify "$work/signed/SHA256SUMS.asc" "$work/signed/SHA256SUMS"
check "with keys: the sums check" bash -c "cd '$work/signed' && sha256sum --quiet -c SHA256SUMS"
check "with keys: the sums list the zip and the installer" eq "$(awk '{print $2}' "$work/signed/SHA256SUMS" | sed 's/[0-9.]*[0-9]/V/' | tr '\n' ' ')" \
  "quillora-V-setup.exe quillora-V-win64.zip "

# The signed installer under Wine: what it installs is signed, and runs.
start_x
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null; stop_x; gpgconf --kill gpg-agent' EXIT
make_wine_prefix "$WINEPREFIX"
wine "$setup" /S '/D=C:\Quillora'
check "signed installer: silent install, exit code 0" eq $? 0
wineserver -w
check "signed installer: the uninstaller it wrote is signed" verified "$WINEPREFIX/drive_c/Quillora/uninstall.exe"
check "signed installer: the program it wrote is signed" verified "$WINEPREFIX/drive_c/Quillora/quillora.exe"
wine 'C:\Quillora\quillora.exe' >/dev/null 2>&1 &
pid=$!
win=$(wait_for_window '^Quillora$' 30)
check "the signed program opens its window" test -n "$win"
if [[ -n $win ]]; then
  xdotool mousemove --window "$win" 700 450 click 1
  sleep 0.3
  escape_ends_program "$pid" "the signed program: Esc ends it"
fi

echo "$FAILURES failed"
exit $((FAILURES > 0))
