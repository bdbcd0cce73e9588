#!/bin/sh
# The difference file against GNU diff on two generated lists of about
# 1,000,000 lines (about 90 MB each) that differ in about 1% of their lines:
# time and peak memory of each, measured in the same run. Build the benchmark
# in a Release build: bench/diff_bench.sh <build-dir> [lines] [rounds]
set -eu
build=${1:-build}
"$(cd "$build" && pwd)/diff_bench" "${2:-${BENCH_LINES:-1000000}}" "${3:-3}"
