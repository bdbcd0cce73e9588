#!/bin/sh
# vorlix --check over one network of about 1,000,000 nodes (a generated
# segment: a Host line, then hubs and nodes numbered 1 upwards), timed
# against md5sum reading the same file in the same run, so that the figure
# says what the check costs beside merely reading the file. Goal: at most 3
# times md5sum. Prints the times, the ratio and the check's peak memory; it
# fails only when the check does not pass the clean segment.
# Usage: bench/net_check_bench.sh <build-dir>   (BENCH_NODES sets the size)
set -eu
build=${1:-build}
bin=$(cd "$build" && pwd)/vorlix
gen=$(cd "$build" && pwd)/gen_nodelist
nodes=${BENCH_NODES:-1000000}
work=$(mktemp -d /tmp/vorlix-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$gen" "$nodes" 1 net > "$work/NET931.TXT"
size=$(stat -c %s "$work/NET931.TXT")
cd "$work"
# Warm the page cache so that the figures are the programs', not the disk's.
cat NET931.TXT > /dev/null

# seconds <command...>: the best elapsed time of three runs.
best=""
seconds() {
  best=""
  for run in 1 2 3; do
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN {
      t = b - a; if (best == "" || t < best) best = t; printf "%.3f", best }')
  done
}

seconds md5sum NET931.TXT
md5=$best
status=0
/usr/bin/time -f "%M %U %S" -o "$work/rss" "$bin" --check --kind net NET931.TXT >"$work/stdout" 2>"$work/stderr" ||
  status=$?
if [ "$status" -ne 0 ] || [ -s "$work/stdout" ]; then
  echo "vorlix --check gave status $status:"; head -20 "$work/stdout"; cat "$work/stderr"; exit 1
fi
seconds "$bin" --check --kind net NET931.TXT
check=$best
read -r rss user sys < "$work/rss"
awk -v n="$nodes" -v s="$size" -v md5="$md5" -v check="$check" -v rss="$rss" -v user="$user" -v sys="$sys" 'BEGIN {
  printf "input: one network of %d nodes, %.1f MB\n", n, s / 1e6;
  printf "md5sum: %.3f s  vorlix --check --kind net: %.3f s (cpu %.2f s)\n", md5, check, user + sys;
  if (md5 > 0) printf "ratio to md5sum: %.1f (goal: at most 3)\n", check / md5;
  printf "peak memory of the check: %.1f MB\n", rss / 1024 }'
