# Shared by the release scripts (sourced from the top of the source tree):
# the release time, signing when the maker has keys, and dist/SHA256SUMS.
# Signing: QUILLORA_SIGN_CERT and QUILLORA_SIGN_KEY (PEM or DER files, for
# osslsigncode), QUILLORA_SIGN_PASS_FILE when the key has a password,
# QUILLORA_SIGN_TIMESTAMP_URL for an RFC 3161 time stamp; QUILLORA_GPG_KEY
# names the GnuPG key that signs SHA256SUMS. Without them nothing is signed.

SOURCE_DATE_EPOCH=$(bash scripts/source-date-epoch.sh)
export SOURCE_DATE_EPOCH
# What the artifacts hold must not depend on who runs the build or where.
umask 022
export TZ=UTC LC_ALL=C.UTF-8

signing_windows() { [[ -n ${QUILLORA_SIGN_CERT:-} || -n ${QUILLORA_SIGN_KEY:-} ]]; }

sign_windows() {  # sign_windows FILE: Authenticode signature in place, when there are keys
  signing_windows || return 0
  bash scripts/sign-windows.sh "$1"
}

# write_sums FILE...: puts the files' lines into dist/SHA256SUMS, keeping the
# lines of other release files that are still there, sorted by name; signs the
# list when a GnuPG key is named.
write_sums() {
  local sums=dist/SHA256SUMS name
  local -A keep=()
  for name in "$@"; do keep[$(basename "$name")]=new; done
  {
    if [[ -f $sums ]]; then
      while read -r _ name; do
        name=${name#\*}
        [[ -z ${keep[$name]:-} && -f dist/$name ]] && (cd dist && sha256sum "$name")
      done <"$sums"
    fi
    for name in "$@"; do (cd "$(dirname "$name")" && sha256sum "$(basename "$name")"); done
  } | sort -k 2 >"$sums.new"
  mv "$sums.new" "$sums"
  rm -f "$sums.asc"
  if [[ -n ${QUILLORA_GPG_KEY:-} ]]; then
    gpg --batch --yes --local-user "$QUILLORA_GPG_KEY" --armor --detach-sign --output "$sums.asc" "$sums"
    echo "Signed: dist/SHA256SUMS.asc"
  fi
}
