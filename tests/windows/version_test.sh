#!/usr/bin/env bash
# The Windows program's version record and manifest carry the project's
# version, as four numbers (padded with zeros): read back from the built .exe
# by windres, which decompiles a program's resources.
# Usage: version_test.sh QUILLORA_EXE WINDRES VERSION [WHY_NOT]
# Exits 77 (skipped) with the reason when there is no .exe of this build.
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
[[ -z ${4:-} ]] || skip "$4"
[[ -f $1 ]] || skip "$1 was not built"
[[ -x $2 ]] || skip "no windres to read the resources with"

resources=$("$2" -J coff -i "$1" -O rc) || { echo "not ok - windres cannot read $1"; exit 1; }
IFS=. read -ra parts <<<"$3"
while ((${#parts[@]} < 4)); do parts+=(0); done
dots=$(IFS=.; echo "${parts[*]}")
commas="${parts[0]}, ${parts[1]}, ${parts[2]}, ${parts[3]}"
has_line() { grep -qxF -- "$1" <<<"$resources" || { echo "    no line '$1'"; return 1; }; }
check "FILEVERSION $commas" has_line " FILEVERSION $commas"
check "PRODUCTVERSION $commas" has_line " PRODUCTVERSION $commas"
check "FileVersion $dots" has_line "      VALUE \"FileVersion\", \"$dots\""
check "ProductVersion $dots" has_line "      VALUE \"ProductVersion\", \"$dots\""
# Windows shows the description as the program's name (Task Manager, Apps).
check "FileDescription 生逢何时 (Quillora)" has_line '      VALUE "FileDescription", L"\x751f\x9022\x4f55\x65f6 (Quillora)"'
check "CompanyName" has_line '      VALUE "CompanyName", "The Quillora developers"'
check "LegalCopyright" grep -qE '^      VALUE "LegalCopyright", L"Copyright \\251 [0-9]{4} The Quillora developers"$' <<<"$resources"
check "the manifest's identity has version $dots" \
  grep -qF "name=\"\"Quillora\"\" version=\"\"$dots\"\"" <<<"$resources"

finish
