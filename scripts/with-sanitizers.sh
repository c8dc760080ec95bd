#!/usr/bin/env bash
# Runs a command with the sanitizer settings of the project: every report ends the run with an
# error, leaks are checked at exit, and the reports that come from libraries outside the project
# are suppressed as listed in scripts/sanitizer-suppressions.txt (split here into the file each
# sanitizer reads, since each refuses the others' kinds).
set -u

here=$(cd "$(dirname "$0")" && pwd)
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT

tsan_kinds='^(race|race_top|thread|mutex|signal|deadlock|called_from_lib):'
entries=$(grep -Ev '^[[:space:]]*(#|$)' "$here/sanitizer-suppressions.txt")
printf '%s\n' "$entries" | grep -E '^leak:' >"$workdir/lsan.supp"
printf '%s\n' "$entries" | grep -E "$tsan_kinds" >"$workdir/tsan.supp"
printf '%s\n' "$entries" | grep -Ev '^leak:' | grep -Ev "$tsan_kinds" >"$workdir/ubsan.supp"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_odr_violation=2:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$workdir/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="suppressions=$workdir/ubsan.supp:print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export TSAN_OPTIONS="suppressions=$workdir/tsan.supp:halt_on_error=0:second_deadlock_stack=1:${TSAN_OPTIONS:-}"

"$@"
