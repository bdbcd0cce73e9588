#!/bin/sh
# A real processing run of the vorlix binary over a generated composite list of
# about 1,000,000 entry lines (Zone, Region, Host, Hub and node statements),
# given as the DATA stream of the control file: prints MB/s and peak memory,
# and fails unless the whole list passed without a single error. md5sum reads
# the same file in the same run: the yardstick of a program that reads every
# byte once. Each list is run at this processor's level and at the baseline
# level (VORLIX_CPU=baseline), each run followed at once by md5sum (this
# machine's speed drifts): the best of BENCH_ROUNDS (5) such pairs, timed to
# the microsecond (bench/timed.cpp); the goals are at most 1.6 and 1.8 times
# md5sum's time, memory under 32 MB, and the same list at both levels.
# BENCH_REFERENCE names another vorlix program (an earlier build, say)
# whose list must be the same byte for byte. The tree is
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
rounds=${BENCH_ROUNDS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# one_run <figures> <level or ""> <program>: a clean output tree, one timed run.
one_run() {
  rm -rf "$work/out"; mkdir -p "$work/out"
  status=0
  if [ -n "$2" ]; then
    VORLIX_CPU=$2 "$timed" "$1" "$3" BENCH.CTL /P >"$work/stdout" 2>"$work/stderr" || status=$?
  else
    "$timed" "$1" "$3" BENCH.CTL /P >"$work/stdout" 2>"$work/stderr" || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    echo "vorlix failed with status $status:"; cat "$work/stderr"; head -20 "$work/stdout"; exit 1
  fi
}

# check_clean: the run printed the Begin line, the summary block (no entry
# refused) and the CRC line only, and the list holds every entry line.
check_clean() {
  if grep -v -e '^Begin processing ' -e '^CRC = ' -e '^$' -e '^Summary of the run:$' \
       -e '^Entries in the list: ' -e '^Entries refused: 0$' -e '^Messages written: 0$' \
       "$work/stdout" >/dev/null; then
    echo "errors in the generated list:"; head -20 "$work/stdout"; exit 1
  fi
  entries_out=$(grep -c '^[A-Za-z]*,' "$work/out/NODELIST.TXT")
  if [ "$entries_in" -ne "$entries_out" ]; then
    echo "the list holds $entries_out entry lines of $entries_in"; exit 1
  fi
}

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
  entries_in=$(grep -c '^[A-Za-z]*,' "$work/BENCH.CTL")
  cd "$work"
  # Warm the page cache so that the figure is the program's, not the disk's.
  cat BENCH.CTL > /dev/null
  # The lists of both levels (and of the reference program) compared once.
  one_run "$work/figures" "" "$bin"; check_clean; mv "$work/out/NODELIST.TXT" "$work/list.here"
  one_run "$work/figures" baseline "$bin"; check_clean
  same="the same at both levels"
  cmp -s "$work/list.here" "$work/out/NODELIST.TXT" || same="DIFFERENT at the baseline level"
  if [ -n "${BENCH_REFERENCE:-}" ]; then
    one_run "$work/figures" "" "$BENCH_REFERENCE"
    if cmp -s "$work/list.here" "$work/out/NODELIST.TXT"; then same="$same and to the reference program's"
    else same="$same, DIFFERENT from the reference program's"; fi
  fi
  # Rounds of both levels in turn, each run paired with an md5sum run.
  best_here=""
  best_baseline=""
  round=0
  while [ "$round" -lt "$rounds" ]; do
    round=$((round + 1))
    for level in here baseline; do
      if [ "$level" = here ]; then one_run "$work/figures" "" "$bin"; else one_run "$work/figures" baseline "$bin"; fi
      read -r elapsed cpu rss < "$work/figures"
      "$timed" "$work/figures" md5sum BENCH.CTL >/dev/null
      read -r md5 md5cpu md5rss < "$work/figures"
      # The pair whose ratio is best: both of it ran in the same spell.
      pick='NF { r = $1 / $2; if (!seen || r < best) { best = r; line = $0 }; seen = 1 } END { print line }'
      if [ "$level" = here ]; then
        best_here=$(printf '%s\n%s\n' "$best_here" "$elapsed $md5 $cpu $md5cpu $rss" | awk "$pick")
      else
        best_baseline=$(printf '%s\n%s\n' "$best_baseline" "$elapsed $md5 $cpu $md5cpu $rss" | awk "$pick")
      fi
    done
  done
  for level in here baseline; do
    if [ "$level" = here ]; then
      best=$best_here; goal=1.6; name="this processor's level"
    else
      best=$best_baseline; goal=1.8; name="VORLIX_CPU=baseline"
    fi
    echo "$best" | awk -v s="$size" -v l="$entries_in" -v n="$rounds" -v where="${TMPDIR:-/tmp}" \
                       -v name="$name" -v goal="$goal" '{
      t = $1; md5 = $2; cpu = $3; md5cpu = $4; rss = $5; mb = s / 1e6;
      printf "%s: %d entry lines, %.1f MB (best of %d pairs, tree in %s)\n", name, l, mb, n, where;
      printf "  vorlix: elapsed %.3f s (%.1f MB/s), cpu %.3f s, peak memory %.1f MB (goal under 32)\n",
             t, mb / t, cpu, rss / 1024;
      printf "  md5sum: elapsed %.3f s (%.1f MB/s), cpu %.3f s\n", md5, mb / md5, md5cpu;
      printf "  ratio to md5sum: %.2f elapsed", t / md5;
      if (md5cpu > 0) printf ", %.2f cpu", cpu / md5cpu;
      printf " (goal at most %s)\n", goal }'
  done
  echo "list: $same"
  cd - >/dev/null
}

run_list "" "" ""
run_list "today's list: Internet flags on every entry, UNPUBLISHED ANY, FLAGS CHECK" inet \
  "UNPUBLISHED ANY
FLAGS CHECK
BAUDRATE 300,1200,2400,4800,9600,14400,16800,19200,28800,33600
"
