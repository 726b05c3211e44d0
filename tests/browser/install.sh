#!/usr/bin/env bash
# Installs the browser tests' npm packages exactly as package-lock.json pins
# them (playwright-core drives Debian's chromium; axe-core is injected into the
# page). No browser is downloaded: the tests use /usr/bin/chromium.
set -euo pipefail
cd "$(dirname "$0")"
command -v npm >/dev/null || { echo "install.sh: npm is missing (scripts/deps.sh web)" >&2; exit 1; }
stamp=node_modules/.package-lock.json
if [[ -f $stamp && $stamp -nt package-lock.json ]]; then
  exit 0
fi
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
