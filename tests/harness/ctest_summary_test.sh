#!/usr/bin/env bash
# scripts/ctest-summary.sh on the log of a real ctest run (this machine's
# ctest, whose log format is what the test command reads): a test that fails
# its first try and passes its second is named, one that passes at once or
# fails both tries is not; the slowest come first, every try counted.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(summary NONE)
enable_testing()
# Fails the first time (it leaves a mark), passes the second.
add_test(NAME second_try COMMAND sh -c "test -e marked || { touch marked; sleep 0.6; exit 1; }")
add_test(NAME at_once COMMAND sh -c "sleep 0.3")
add_test(NAME never COMMAND false)
add_test(NAME skipped COMMAND sh -c "exit 77")
set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77)
CMAKE
cmake -S "$work/src" -B "$work/build" >/dev/null
(cd "$work/build" && ctest --repeat until-pass:2 >/dev/null 2>&1)
summary=$(bash "$root/scripts/ctest-summary.sh" "x ctest" "$work/build/Testing/Temporary/LastTest.log")
retried=$(sed -n '/passed only on the second try/,$p' <<<"$summary")
check "the test that passed on its second try is named, alone" \
  eq "$retried" "$(printf 'x ctest: passed only on the second try: 1\n  second_try')"
check "the slowest first, both tries counted" eq "$(sed -n 2p <<<"$summary" | awk '{print $2, $3, $4}')" "second_try (2 tries)"
check "a test that failed both tries is listed with its tries" grep -q ' never  (2 tries)$' <<<"$summary"
touch "$work/build/marked"  # it passes at once now
(cd "$work/build" && ctest -E never --repeat until-pass:2 >/dev/null)
check "none, when no test needed a second try" \
  eq "$(bash "$root/scripts/ctest-summary.sh" "x ctest" "$work/build/Testing/Temporary/LastTest.log" | tail -n 1)" \
  "x ctest: passed only on the second try: none"
check "a ctest that never ran says so" grep -q 'no log' <(bash "$root/scripts/ctest-summary.sh" "x ctest" "$work/none.log")
finish
