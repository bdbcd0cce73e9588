#!/bin/sh
# vorlix --check over files of short faulty lines (",x", each one refused):
# 4 MB and 60 MB, in the text and JSON formats. Goal: memory under 64 MB
# whatever the size (faults beyond the first 1000 of a file are counted, not
# kept), time in proportion to the size. Prints the elapsed time and the
# peak memory of each; fails only when a check uses 64 MB or more.
# Usage: bench/check_faults_bench.sh <build-dir>
set -eu
build=${1:-build}
bin=$(cd "$build" && pwd)/vorlix
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
for mb in 4 60; do
  awk -v n=$((mb * 1024 * 1024 / 3)) 'BEGIN { for (i = 0; i < n; i++) print ",x" }' > "$work/FAULTY.TXT"
  size=$(stat -c %s "$work/FAULTY.TXT")
  for format in text json; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$bin" --check --format "$format" "$work/FAULTY.TXT" \
      > "$work/out" 2>&1 || true
    read -r seconds kb <<EOT
$(tail -n 1 "$work/time")
EOT
    printf '%2d MB (%d bytes) --format %-4s  %6.2f s  peak %6d KB  output %d bytes\n' \
      "$mb" "$size" "$format" "$seconds" "$kb" "$(stat -c %s "$work/out")"
    if [ "$kb" -ge 65536 ]; then
      echo "  over 64 MB"
      status=1
    fi
  done
done
exit $status
