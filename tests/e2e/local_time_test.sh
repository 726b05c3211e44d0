#!/usr/bin/env bash
# The page's "此刻" counts are the visitor's own: the server counts in its
# zone (Asia/Shanghai, on a machine whose clock is in UTC), the browser runs
# in America/New_York, and after its script has run the page shows the
# counts the desktop program shows at the browser's wall-clock time
# (quillora-headless --now that time), and says so.
# Usage: local_time_test.sh QUILLORA-FUTURE QUILLORA-HEADLESS
# Exits 77 (skipped) when chromium or the npm packages are missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib.sh"
[[ -x /usr/bin/chromium ]] || skip "chromium is not installed (scripts/deps.sh web)"
[[ -d $here/../browser/node_modules/playwright-core ]] || skip "npm packages missing (bash tests/browser/install.sh)"
source "$here/lib.sh"
server=$1 headless=$2
work=$(mktemp -d)
SERVER_PID=""
trap '[[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
port=$(free_port)
TZ=UTC start_server "$server" "$port" "$work/server.log" || { cat "$work/server.log"; exit 1; }
zone=America/New_York
before=$(TZ=$zone date '+%Y-%m-%dT%H:%M:%S')
TZ=$zone node "$here/local_time.js" "http://127.0.0.1:$port/quillora/future.php?date_time=19860121" \
  >"$work/seen.json" 2>"$work/node.log"
check "the page was read in chromium" eq "$?" 0 || cat "$work/node.log"
after=$(TZ=$zone date '+%Y-%m-%dT%H:%M:%S')
field() { node -e 'const s = JSON.parse(require("fs").readFileSync(process.argv[1])); const v = process.argv[2].split(".").reduce((o, k) => (o || {})[k], s); console.log(v === undefined ? "" : v)' "$work/seen.json" "$1"; }
counted=$(field counted)
check "the browser ran in $zone" eq "$(field zone)" "$zone"
check "the page counted at the browser's wall-clock time ($before <= $counted <= $after)" \
  bash -c '[[ ! "$1" < "$2" && ! "$1" > "$3" ]]' _ "$counted" "$before" "$after"
check "the page says the counts are this computer's" grep -q '你电脑上的时间' <(field note)
desktop=$(printf 'type 19860121\nclick 计算按钮\nok\nget 标签6 text\n' | "$headless" --now "${counted/T/ }" | grep -v '^msgbox' | head -1)
lines=${desktop//\\r\\n\\r\\n/$'\n'}
for unit in 年 月 周 天 小时 分钟 秒; do
  want=$(grep " $unit\$" <<<"$lines" | cut -d' ' -f1)
  check "此刻 $unit: the page's count is the desktop's ($want)" eq "$(field "counts.$unit")" "$want"
done
echo "$FAILURES failed"
exit $((FAILURES > 0))
