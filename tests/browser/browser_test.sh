#!/usr/bin/env bash
# The web page in chromium at 360 and 1280 px: no horizontal overflow, no
# axe-core violation; for a good date and for two error pages (an impossible
# day, markup). The good page's screenshots go to SHOTS_DIR (README's docs/
# takes them from there: scripts/update-screenshots.sh).
# Usage: browser_test.sh QUILLORA_FUTURE SHOTS_DIR
# Exits 77 (skipped) with the reason when chromium or the npm packages are missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib.sh"
[[ -x /usr/bin/chromium ]] || skip "chromium is not installed (scripts/deps.sh web)"
[[ -d $here/node_modules/playwright-core && -d $here/node_modules/axe-core ]] ||
  skip "npm packages missing (bash tests/browser/install.sh)"
source "$here/../e2e/lib.sh"
log=$(mktemp)
port=$(free_port)
start_server "$1" "$port" "$log" || { cat "$log"; echo "not ok - quillora-future did not start"; exit 1; }
trap 'kill "$SERVER_PID" 2>/dev/null; wait; rm -f "$log"' EXIT
page="http://127.0.0.1:$port/quillora/future.php"
SHOTS=$2 node "$here/check_pages.js" "$page?date_time=19860121" "$page?date_time=19990230" \
  "$page?date_time=%3Cscript%3Ealert(1)%3C%2Fscript%3E"
