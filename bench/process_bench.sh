#!/bin/sh
# A real processing run of the vorlix binary over a generated composite list of
# about 1,000,000 entry lines as the master input: prints MB/s and peak memory.
set -eu
build=${1:-build}
bin=$(cd "$build" && pwd)/vorlix
lines=${BENCH_LINES:-1000000}
work=$(mktemp -d /tmp/vorlix-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/master" "$work/out"
"$(cd "$build" && pwd)/gen_nodelist" "$lines" > "$work/master/WORLD.TXT"
size=$(stat -c %s "$work/master/WORLD.TXT")
cat > "$work/BENCH.CTL" <<CTL
MAKE COMPOSITE WORLD.TXT
NAME BenchNet
MASTER master
OUTPATH out
OUTFILE NODELIST.TXT
CTL
cd "$work"
start=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$work/rss" "$bin" BENCH.CTL /P >/dev/null 2>"$work/stderr" || {
  echo "vorlix failed:"; cat "$work/stderr"; exit 1; }
end=$(date +%s.%N)
awk -v s="$size" -v a="$start" -v b="$end" -v l="$lines" -v rss="$(cat "$work/rss")" 'BEGIN {
  t = b - a; mb = s / 1e6;
  printf "input: %d entry lines, %.1f MB\n", l, mb;
  printf "time: %.3f s  throughput: %.1f MB/s\n", t, mb / t;
  printf "peak memory: %.1f MB\n", rss / 1024 }'
