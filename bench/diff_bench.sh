#!/bin/sh
# The difference file against GNU diff on two generated lists of about
# 1,000,000 lines (about 85 MB each), in two cases: lists that differ in
# about 1% of their lines (goal: at most a quarter of GNU diff's time) and in
# about 30% (goal: at most half of it); time and peak memory of each, measured
# in the same run. Build the benchmark in a Release build:
# bench/diff_bench.sh <build-dir> [lines] [rounds]
set -eu
build=${1:-build}
"$(cd "$build" && pwd)/diff_bench" "${2:-${BENCH_LINES:-1000000}}" "${3:-3}"
