#!/bin/sh
# Runs every benchmark and prints its figures. Usage: bench/run.sh <build-dir>
set -eu
build=${1:-build}
here=$(dirname "$0")
for b in "$here"/*_bench.sh; do
  [ -f "$b" ] || continue
  echo "== $(basename "$b" .sh)"
  sh "$b" "$build"
  echo
done
