#!/usr/bin/env bash
# Each target's narrow string literals are one character set (quillora_literals
# in CMakeLists.txt): code page 936 (GBK) or UTF-8. Text belongs in a program
# source as characters, which the compiler writes in the target's set; text
# written by hand as \x bytes fails here when those bytes are text:
#   - code page 936 text (valid GBK, not UTF-8) in any target;
#   - UTF-8 text in a GBK target, unless code page 936 lacks a character of it
#     (U+FFFD, the mark for what does not convert, can only be written so).
# Usage: literals_check.sh LIST   (lines "CHARSET<TAB>SOURCE", made by CMake)
set -uo pipefail
list=$1
failures=0 files=0
while IFS=$'\t' read -r charset source; do
  [[ -f $source ]] || continue
  files=$((files + 1))
  while IFS=: read -r line run; do
    [[ $run =~ \\x[89A-Fa-f] ]] || continue  # ASCII control bytes are no text
    if printf '%b' "$run" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
      [[ $charset == GBK ]] || continue
      printf '%b' "$run" | iconv -f UTF-8 -t GBK >/dev/null 2>&1 || continue
      echo "not ok - $source:$line: UTF-8 text by hand ($run) in a GBK target: write the characters"
      failures=$((failures + 1))
    elif printf '%b' "$run" | iconv -f GBK -t UTF-8 >/dev/null 2>&1; then
      echo "not ok - $source:$line: code page 936 text by hand ($run) in a $charset target:" \
        "write the characters in a GBK target"
      failures=$((failures + 1))
    fi
  done < <(grep -noP '(\\x[0-9A-Fa-f]{2})+' "$source")
done <"$list"
if ((files == 0)); then
  echo "not ok - no sources listed in $list"
  exit 1
fi
echo "$files sources read, $failures with text written by hand"
((failures == 0))
