#!/usr/bin/env bash
# Runs one test program under Wine for ctest. Under heavy load, Wine's own teardown now and then
# kills the wine process with SIGSEGV after the program has finished: seen only after gtest had
# printed its verdict, in programs of every kind (one that only reads files among them). A
# program that ends by a Windows exception ends with its code, not a signal, and counts as it
# always did. Only a signal after a verdict of PASSED, with nothing FAILED, is taken as that.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" -gt 128 ] && grep -q '^\[  PASSED  \] ' "$output" && ! grep -q '^\[  FAILED  \] ' "$output"; then
    echo "run_under_wine: wine ended by signal $((status - 128)) after the program had passed" >&2
    exit 0
fi
exit "$status"
