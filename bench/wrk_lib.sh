# The page's benchmarks' shared helpers: one wrk run read into numbers,
# wrk's latencies in milliseconds, and the median of a column (median.sh).
source "$(dirname "${BASH_SOURCE[0]}")/median.sh"
# run_wrk URL SECONDS OUT: prints "requests rps p99 errors p50"
run_wrk() {
  wrk -t2 -c64 -d"$2"s --latency "$1" >"$3" 2>&1
  awk '/requests in/ {req = $1}
       /^Requests\/sec/ {rps = $2}
       $1 == "50%" {p50 = $2}
       $1 == "99%" {p99 = $2}
       /Non-2xx or 3xx/ {err += $NF}
       /Socket errors/ {gsub(",", ""); err += $4 + $6 + $8 + $10}
       END {printf "%s %s %s %d %s\n", req, rps, p99, err, p50}' "$3"
}
ms() {  # wrk's latency (850.00us, 2.31ms, 1.02s) in milliseconds
  awk -v t="$1" 'BEGIN { v = t + 0; if (t ~ /us$/) v /= 1000; else if (t ~ /ms$/) v = v; else if (t ~ /s$/) v *= 1000; printf "%.2f", v }'
}
