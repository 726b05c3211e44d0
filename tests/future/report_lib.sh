# The desktop's own report as the headless program shows it, for the web
# page's tests that hold the page to it. The caller sets $headless
# (QUILLORA-HEADLESS). Usage: source tests/future/report_lib.sh

# report_at BIRTH CLOCK: the result page for box text BIRTH at wall-clock time
# CLOCK: 标签6's lines, one per unit ("37 年"), then 标签4's age line.
report_at() {
  printf 'type %s\nclick 计算按钮\nok\nget 标签6 text\nget 标签4 text\n' "$1" | "$headless" --now "$2" |
    grep -v '^msgbox' | sed 's/\\r\\n\\r\\n/\n/g'
}

# count_in REPORT UNIT: the number on the line of UNIT in report_at's lines.
count_in() { grep " $2\$" <<<"$1" | head -1 | sed 's/ .*//'; }

# age_in REPORT: the age line ("33.71152107367岁了") of report_at's lines.
age_in() { grep -m1 '岁了$' <<<"$1"; }

# second_before CLOCK: the wall-clock second before CLOCK ("YYYY-MM-DD HH:MM:SS").
second_before() { date -u -d "$1 UTC - 1 second" '+%Y-%m-%d %H:%M:%S'; }
