#!/usr/bin/env bash
# The browser that xdg-open takes from $BROWSER in the end-to-end test: it
# records the address it was given, then opens it in headless chromium with
# the program's host mapped to the test's nginx and the test certificate
# trusted by its key (E2E_OUT, E2E_HOST_RULES, E2E_SPKI from the test).
set -uo pipefail
printf '%s\n' "$1" >>"$E2E_OUT/urls.txt"
node "$(dirname "$0")/../browser/browse.js" "$1" "$E2E_OUT" \
  "--host-resolver-rules=$E2E_HOST_RULES" "--ignore-certificate-errors-spki-list=$E2E_SPKI" >>"$E2E_OUT/browse.log" 2>&1
code=$?
echo "$code" >"$E2E_OUT/browse.rc"
exit "$code"
