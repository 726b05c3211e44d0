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

# write_sums DIR FILE...: puts the files' lines into DIR/SHA256SUMS, keeping
# the lines of other release files still in DIR, sorted by name; signs the
# list when a GnuPG key is named.
write_sums() {
  local dir=$1 name
  shift
  local -A keep=()
  for name in "$@"; do keep[$(basename "$name")]=new; done
  (
    cd "$dir"
    {
      if [[ -f SHA256SUMS ]]; then
        while read -r _ name; do
          name=${name#\*}
          [[ -z ${keep[$name]:-} && -f $name ]] && sha256sum "$name"
        done <SHA256SUMS
      fi
      for name in "${!keep[@]}"; do sha256sum "$name"; done
    } | sort -k 2 >SHA256SUMS.new
    mv SHA256SUMS.new SHA256SUMS
    rm -f SHA256SUMS.asc
    if [[ -n ${QUILLORA_GPG_KEY:-} ]]; then
      gpg --batch --yes --local-user "$QUILLORA_GPG_KEY" --armor --detach-sign --output SHA256SUMS.asc SHA256SUMS
      echo "Signed: $dir/SHA256SUMS.asc"
    fi
  )
}
