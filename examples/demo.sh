#!/bin/sh
# Two weekly runs of the bundled example network, ExampleNet (Net 123), in a
# scratch directory with a fixed clock. Usage: examples/demo.sh [path/to/vorlix]
set -eu
bin=$(cd "$(dirname "${1:-build/vorlix}")" && pwd)/$(basename "${1:-build/vorlix}")
example=$(cd "$(dirname "$0")/net123" && pwd)
work=${DEMO_DIR:-$(mktemp -d /tmp/vorlix-demo-XXXXXX)}
mkdir -p "$work"
cp -R "$example/." "$work/"
cd "$work"
mkdir -p uploads mail update bad out msgs report
export TZ=UTC

run_week() {  # <label> <seconds since the epoch>
  echo
  echo "======== $1 ========"
  status=0
  VORLIX_NOW=$2 "$bin" || status=$?
  echo "(exit status $status)"
}

# Week 1: Hub 500 uploads its segment as a plain file, Hub 600 as an archive.
cp week1/HUB500.TXT uploads/
(cd uploads && arc a HUB600.A38 ../week1/HUB600.338 >/dev/null)
run_week "Friday 4 December 2026: first issue" 1796378400

# Week 2: Hub 500 sends a difference file against last week's segment, Node 77
# sends a segment that names the wrong node; Hub 600 sends nothing new.
cp week2/HUB500.D45 week2/NODE77.TXT uploads/
run_week "Friday 11 December 2026: second issue" 1796983200

echo
echo "======== What the two runs left ========"
for d in out master bad msgs; do
  printf '%-8s %s\n' "$d/" "$(ls "$d" | tr '\n' ' ')"
done
echo "AFTER.BAT: $(cat AFTER.BAT)"
echo
echo "======== out/NET123.345 ========"
tr -d '\r\032' < out/NET123.345
echo
echo "The demo files are in $work"
echo "The report page of the second week: $work/report/net123-345.html"
