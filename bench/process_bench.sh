#!/bin/sh
# A real processing run of the vorlix binary over a generated composite list of
# about 1,000,000 entry lines (Zone, Region, Host, Hub and node statements),
# given as the DATA stream of the control file: prints MB/s and peak memory,
# and fails unless the whole list passed without a single error. md5sum reads
# the same file in the same run: the yardstick of a program that reads every
# byte once (the goal is at most 1.5 times its time). Best of BENCH_ROUNDS
# (3) runs of each, timed to the microsecond (bench/timed.cpp). The tree is
# made in $TMPDIR (make bench: in memory where there is room); on a disk the
# elapsed time also holds the sync of the list before it is published, which
# md5sum does not do, and the CPU time does not.
# A second run takes a list of today (every entry with Internet flags, most
# without a phone) with UNPUBLISHED ANY and FLAGS CHECK.
# Usage: bench/process_bench.sh <build-dir>   (BENCH_LINES sets the size)
set -eu
build=${1:-build}
bin=$(cd "$build" && pwd)/vorlix
gen=$(cd "$build" && pwd)/gen_nodelist
timed=$(cd "$build" && pwd)/timed
lines=${BENCH_LINES:-1000000}
rounds=${BENCH_ROUNDS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# run_list <title> <generator mode> <extra statements>
run_list() {
  rm -rf "$work/out" "$work/BENCH.CTL"
  mkdir -p "$work/out"
  [ -z "$1" ] || echo "-- $1"
  {
    printf 'MAKE COMPOSITE\nNAME BenchNet\nOUTPATH out\nOUTFILE NODELIST.TXT\n%s' "$3"
    echo DATA
  } > "$work/BENCH.CTL"
  "$gen" "$lines" 1 $2 >> "$work/BENCH.CTL"
  size=$(stat -c %s "$work/BENCH.CTL")
  cd "$work"
  # Warm the page cache so that the figure is the program's, not the disk's.
  cat BENCH.CTL > /dev/null
  best_md5=""
  best=""
  round=0
  while [ "$round" -lt "$rounds" ]; do
    round=$((round + 1))
    rm -rf "$work/out"; mkdir -p "$work/out"
    status=0
    "$timed" "$work/figures" "$bin" BENCH.CTL /P >"$work/stdout" 2>"$work/stderr" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "vorlix failed with status $status:"; cat "$work/stderr"; head -20 "$work/stdout"; exit 1
    fi
    read -r elapsed cpu rss < "$work/figures"
    best=$(printf '%s\n%s\n' "$best" "$elapsed $cpu $rss" | grep . | sort -n | head -1)
    "$timed" "$work/figures" md5sum BENCH.CTL >/dev/null
    read -r elapsed cpu rss < "$work/figures"
    best_md5=$(printf '%s\n%s\n' "${best_md5:-}" "$elapsed $cpu" | grep . | sort -n | head -1)
  done
  # A clean run prints the Begin line, the summary block (no entry refused)
  # and the CRC line only, and the list holds every entry line of the input.
  if grep -v -e '^Begin processing ' -e '^CRC = ' -e '^$' -e '^Summary of the run:$' \
       -e '^Entries in the list: ' -e '^Entries refused: 0$' -e '^Messages written: 0$' \
       "$work/stdout" >/dev/null; then
    echo "errors in the generated list:"; head -20 "$work/stdout"; exit 1
  fi
  entries_in=$(grep -c '^[A-Za-z]*,' "$work/BENCH.CTL")
  entries_out=$(grep -c '^[A-Za-z]*,' "$work/out/NODELIST.TXT")
  if [ "$entries_in" -ne "$entries_out" ]; then
    echo "the list holds $entries_out entry lines of $entries_in"; exit 1
  fi
  # The machine may be shared: the CPU time (user + system) tells the cost of
  # the program itself, the elapsed time what it got.
  echo "$best $best_md5" | awk -v s="$size" -v l="$entries_out" -v n="$rounds" -v where="${TMPDIR:-/tmp}" '{
    t = $1; cpu = $2; rss = $3; md5 = $4; md5cpu = $5; mb = s / 1e6;
    printf "input: %d entry lines, %.1f MB (best of %d runs, tree in %s)\n", l, mb, n, where;
    printf "vorlix: elapsed %.3f s (%.1f MB/s), cpu %.3f s, peak memory %.1f MB\n", t, mb / t, cpu, rss / 1024;
    printf "md5sum: elapsed %.3f s (%.1f MB/s), cpu %.3f s\n", md5, mb / md5, md5cpu;
    printf "ratio to md5sum: %.2f elapsed", t / md5;
    if (md5cpu > 0) printf ", %.2f cpu", cpu / md5cpu;
    printf " (goal at most 1.5)\n" }'
  best_md5=""
  cd - >/dev/null
}

run_list "" "" ""
run_list "today's list: Internet flags on every entry, UNPUBLISHED ANY, FLAGS CHECK" inet \
  "UNPUBLISHED ANY
FLAGS CHECK
BAUDRATE 300,1200,2400,4800,9600,14400,16800,19200,28800,33600
"
