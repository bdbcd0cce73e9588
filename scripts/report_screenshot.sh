#!/bin/sh
# Runs the demo and takes the screenshot of its second week's report page
# that the README shows, with headless Chromium.
# Usage: scripts/report_screenshot.sh [path/to/vorlix] [out.png]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/vorlix}
png=${2:-$root/docs/report-demo.png}
work=$(mktemp -d /tmp/vorlix-shot-XXXXXX)
DEMO_DIR="$work/demo" "$root/examples/demo.sh" "$bin" >/dev/null 2>&1
chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
  --disable-component-update --disable-sync --no-first-run --hide-scrollbars \
  --user-data-dir="$work/profile" --window-size=1000,2600 \
  --screenshot="$png" "file://$work/demo/report/net123-345.html" 2>/dev/null
rm -rf "$work"
echo "$png"
