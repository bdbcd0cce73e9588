#!/bin/sh
# Runs every libFuzzer target of a fuzz build for a while and sums up.
# Usage: fuzz/run.sh <build-dir> [seconds per target] [target...]
#   (default 120 seconds, or $FUZZ_SECONDS; default every target)
# The seeds in fuzz/corpus/<target>/ are copied into <build-dir>/fuzz-corpus/<target>/,
# which keeps what the runs find; crash inputs land in <build-dir>/fuzz-crashes/.
set -eu
build=${1:?usage: fuzz/run.sh <build-dir> [seconds]}
seconds=${2:-${FUZZ_SECONDS:-120}}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
shift $(( $# < 2 ? $# : 2 ))
status=0
found=0
if [ $# -eq 0 ]; then
  set -- $(for src in "$here"/fuzz_*.cpp; do basename "$src" .cpp; done)
fi
for name in "$@"; do
  bin="$build/$name"
  [ -x "$bin" ] || { echo "$name: not built (configure with -DVORLIX_FUZZ=ON and clang)"; status=1; continue; }
  found=1
  corpus="$build/fuzz-corpus/$name"
  crashes="$build/fuzz-crashes/$name"
  mkdir -p "$corpus" "$crashes"
  [ -d "$here/corpus/$name" ] && cp -n "$here/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  log="$build/fuzz-$name.log"
  echo "== $name: ${seconds}s"
  if "$bin" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/" \
       -max_len=4096 "$corpus" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  # Figures from libFuzzer's own lines.
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
  units=$(ls "$corpus" | wc -l)
  ncrash=$(ls "$crashes" | wc -l)
  echo "$name: $result, $execs runs, $speed exec/s, coverage $cov edges ($ft features), corpus $units, crash files $ncrash (log: $log)"
  if [ "$result" = FAILED ]; then
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 || true
  fi
done
[ "$found" = 1 ] || status=1
exit $status
