#!/usr/bin/env bash
# Signs a Windows program or installer in place with Authenticode
# (osslsigncode): QUILLORA_SIGN_CERT and QUILLORA_SIGN_KEY, optionally
# QUILLORA_SIGN_PASS_FILE and QUILLORA_SIGN_TIMESTAMP_URL (RFC 3161).
# Usage: scripts/sign-windows.sh FILE
set -euo pipefail
file=$1
: "${QUILLORA_SIGN_CERT:?QUILLORA_SIGN_CERT names the certificate to sign with}"
: "${QUILLORA_SIGN_KEY:?QUILLORA_SIGN_KEY names the private key of the certificate}"
for f in "$QUILLORA_SIGN_CERT" "$QUILLORA_SIGN_KEY"; do
  [[ -r $f ]] || { echo "sign-windows.sh: cannot read $f" >&2; exit 1; }
done
command -v osslsigncode >/dev/null || { echo "sign-windows.sh: osslsigncode is missing (scripts/deps.sh windows)" >&2; exit 1; }
args=(sign -certs "$QUILLORA_SIGN_CERT" -key "$QUILLORA_SIGN_KEY" -h sha256
      -n "生逢何时 (Quillora)")
[[ -n ${QUILLORA_SIGN_PASS_FILE:-} ]] && args+=(-readpass "$QUILLORA_SIGN_PASS_FILE")
[[ -n ${QUILLORA_SIGN_TIMESTAMP_URL:-} ]] && args+=(-ts "$QUILLORA_SIGN_TIMESTAMP_URL")
rm -f "$file.signed"
osslsigncode "${args[@]}" -in "$file" -out "$file.signed" >/dev/null
mv "$file.signed" "$file"
echo "Signed: $file"
