#!/bin/sh
# One weekly run of the second example network, Region 24 of ExampleNet as it
# is run today (Internet-only systems, checked Internet flags), in a scratch
# directory with a fixed clock. Usage: examples/today.sh [path/to/vorlix]
set -eu
bin=$(cd "$(dirname "${1:-build/vorlix}")" && pwd)/$(basename "${1:-build/vorlix}")
example=$(cd "$(dirname "$0")/region24" && pwd)
work=${DEMO_DIR:-$(mktemp -d /tmp/vorlix-today-XXXXXX)}
mkdir -p "$work"
cp -R "$example/." "$work/"
cd "$work"
mkdir -p bad out
export TZ=UTC

echo "======== Friday 11 December 2026: Region 24 ========"
status=0
VORLIX_NOW=1796983200 "$bin" || status=$?
echo "(exit status $status)"
echo
echo "======== out/REGION24.LST ========"
tr -d '\r\032' < out/REGION24.LST
echo
echo "The files are in $work"
