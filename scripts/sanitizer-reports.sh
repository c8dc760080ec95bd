#!/usr/bin/env bash
# Fails when a sanitized test run's output holds a sanitizer report, even when the test passed
# when it ran again: a failed test gets a second run (a loaded machine can make an end-to-end
# test miss its moment), but a report is a fault whichever run shows it.
#
#   scripts/sanitizer-reports.sh CTEST_OUTPUT_LOG
set -u

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 CTEST_OUTPUT_LOG" >&2
  exit 2
fi
reports='WARNING: ThreadSanitizer:|ERROR: AddressSanitizer:|ERROR: LeakSanitizer: detected|runtime error:'
if grep -Eq "$reports" "$1"; then
  echo "sanitizer reports in $1:" >&2
  grep -En "$reports" "$1" >&2
  exit 1
fi
