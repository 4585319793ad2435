#!/usr/bin/env bash
# Runs a benchmark program briefly, to see that every benchmark in it still
# runs and reports no error; the times mean nothing here.
# Usage: smoke.sh path/to/program [arguments...]
set -u
output=$("$@" --benchmark_min_time=0.001 2>&1)
status=$?
echo "$output"
[ $status -eq 0 ] || { echo "FAIL: exit status $status"; exit 1; }
if echo "$output" | grep -q 'ERROR OCCURRED'; then
    echo "FAIL: a benchmark reported an error"
    exit 1
fi
