#!/usr/bin/env bash
# Writes, for a private apt configuration, the source-package entries of this
# machine's Debian archives: OUTDIR/debian.sources (deb822) and
# OUTDIR/debian.list (one-line), from the files apt itself reads
# (Dir::Etc::sourcelist and Dir::Etc::sourceparts; APT_CONFIG is honoured).
# Usage: scripts/debian-sources.sh OUTDIR
#
# An entry is taken when it is enabled, of type deb or deb-src, and Debian's
# own: signed by Debian's archive keyrings, or, without Signed-By, served from
# debian.org or a mirror's .../debian folder with Debian's components only.
# Only a release's own suite is kept (bookworm, stable: not -updates,
# -security or -backports, whose source files mirrors often lack). Every other
# field and option is copied as written, Signed-By whole. Third-party
# repositories are left out: one without source packages would make the
# private `apt-get update` fail. Exits 1, naming what it read, when nothing
# is left.
set -euo pipefail
out=${1:?usage: debian-sources.sh OUTDIR}
mkdir -p "$out"
eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
list=${list:-/etc/apt/sources.list}
parts=${parts:-/etc/apt/sources.list.d/}

# Rules shared by both formats. debian_entry URIS SUITES COMPONENTS SIGNED_BY
# (space-separated lists) prints the suites to keep, or nothing.
common='
function base(path) { sub(/.*\//, "", path); return path }
function debian_keyrings(signed,   n, i, w, keyrings) {
  n = split(signed, w, /[ ,\t]+/)
  for (i = 1; i <= n; i++) {
    if (w[i] ~ /^\//) {
      if (base(w[i]) !~ /^debian-archive-/) return 0
      keyrings++
    } else if (w[i] != "" && w[i] !~ /^[0-9A-Fa-f]+!?$/) {
      return 0  # an embedded key or anything else this cannot tell
    }
  }
  return keyrings > 0
}
function debian_uri(uri,   host) {
  if (uri ~ /^cdrom:/) return 0
  host = uri; sub(/^[a-z+]+:\/\/([^@\/]*@)?/, "", host); sub(/[\/:].*/, "", host)
  return host ~ /(^|\.)debian\.org$/ || uri ~ /\/debian\/?$/
}
function debian_components(comps,   n, i, w) {
  n = split(comps, w, /[ \t]+/)
  for (i = 1; i <= n; i++)
    if (w[i] != "" && w[i] !~ /^(main|contrib|non-free|non-free-firmware)$/) return 0
  return comps ~ /(^|[ \t])main([ \t]|$)/
}
function debian_entry(uris, suites, comps, signed,   n, i, w, kept) {
  if (!debian_components(comps)) return ""
  if (signed != "") {
    if (!debian_keyrings(signed)) return ""
  } else {
    n = split(uris, w, /[ \t]+/)
    for (i = 1; i <= n; i++) if (w[i] != "" && !debian_uri(w[i])) return ""
  }
  n = split(suites, w, /[ \t]+/)
  for (i = 1; i <= n; i++) if (w[i] ~ /^[a-z]+$/) kept = kept (kept == "" ? "" : " ") w[i]
  return kept
}'

# deb822: paragraphs of "Field: value" lines, continuation lines indented,
# comment lines dropped, fields named in any case.
deb822='
function flush(   suites, i, n, types) {
  types = " " value["types"] " "
  if (nfields > 0 && tolower(value["enabled"]) != "no" && (types ~ /[ \t]deb[ \t]/ || types ~ /[ \t]deb-src[ \t]/)) {
    suites = debian_entry(value["uris"], value["suites"], value["components"], value["signed-by"])
    if (suites != "") {
      print "Types: deb-src"
      for (i = 1; i <= nfields; i++) {
        n = order[i]
        if (n == "types" || n == "enabled") continue
        if (n == "suites") print "Suites: " suites
        else printf "%s", text[n]
      }
      print ""
    }
  }
  delete value; delete text; delete order; nfields = 0; name = ""
}
/^#/ { next }
/^[ \t]*$/ { flush(); next }
/^[ \t]/ { if (name != "") { text[name] = text[name] $0 "\n"; v = $0; sub(/^[ \t]+/, "", v); value[name] = value[name] " " v } next }
{
  name = tolower(substr($0, 1, index($0, ":") - 1))
  if (!(name in text)) order[++nfields] = name
  text[name] = $0 "\n"
  v = substr($0, index($0, ":") + 1); sub(/^[ \t]+/, "", v); sub(/[ \t]+$/, "", v)
  value[name] = v
}
END { flush() }'

# One-line: "deb [OPTIONS] URI SUITE COMPONENT...", "#" starts a comment.
oneline='
{
  sub(/#.*/, ""); sub(/[ \t]+$/, "")
  if ($1 != "deb" && $1 != "deb-src") next
  line = $0; sub(/^[ \t]*deb(-src)?[ \t]+/, "", line)
  options = ""
  if (line ~ /^\[/) {
    options = substr(line, 1, index(line, "]")); line = substr(line, index(line, "]") + 1)
  }
  n = split(line, w, /[ \t]+/); i = (w[1] == "") ? 2 : 1
  uri = w[i]; suite = w[i + 1]; comps = ""
  for (j = i + 2; j <= n; j++) comps = comps " " w[j]
  signed = ""
  m = split(substr(options, 2, length(options) - 2), o, /[ \t]+/)
  for (j = 1; j <= m; j++) if (o[j] ~ /^signed-by=/) signed = substr(o[j], 11)
  if (debian_entry(uri, suite, comps, signed) == "") next
  entry = "deb-src " (options == "" ? "" : options " ") uri " " suite comps
  if (!seen[entry]++) print entry
}'

: >"$out/debian.sources"
: >"$out/debian.list"
read_files=()
shopt -s nullglob
# apt reads only these names from its parts folder.
for f in "$parts"*.sources; do
  [[ $(basename "$f") =~ ^[A-Za-z0-9_.-]+\.sources$ ]] || continue
  read_files+=("$f")
  awk "$common$deb822" "$f" >>"$out/debian.sources"
done
for f in "$list" "$parts"*.list; do
  [[ -f $f && $(basename "$f") =~ ^[A-Za-z0-9_.-]+$ ]] || continue
  read_files+=("$f")
  awk "$common$oneline" "$f" >>"$out/debian.list"
done

if [[ ! -s $out/debian.sources && ! -s $out/debian.list ]]; then
  {
    echo "debian-sources.sh: no Debian package archive with a release suite among the apt sources"
    echo "  read: ${read_files[*]:-(no source files in $list or $parts)}"
    echo "  needed: an enabled entry for Debian's archive (deb.debian.org or a mirror's .../debian folder,"
    echo "  or signed by Debian's archive keyring) with a release suite such as bookworm and the main component,"
    echo "  e.g. 'deb http://deb.debian.org/debian bookworm main' in $list"
  } >&2
  exit 1
fi
