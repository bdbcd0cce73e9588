#!/bin/sh
# Installs the program and its manual pages below a prefix.
# Usage: scripts/install.sh <built vorlix> <prefix, DESTDIR included>
set -eu
bin=$1
prefix=$2
src=$(cd "$(dirname "$0")/.." && pwd)
install -d "$prefix/bin" "$prefix/share/man/man1" "$prefix/share/man/man5"
install -m 0755 "$bin" "$prefix/bin/vorlix"
install -m 0644 "$src/docs/man/vorlix.1" "$prefix/share/man/man1/vorlix.1"
install -m 0644 "$src/docs/man/vorlix.ctl.5" "$prefix/share/man/man5/vorlix.ctl.5"
echo "Installed $prefix/bin/vorlix, $prefix/share/man/man1/vorlix.1, $prefix/share/man/man5/vorlix.ctl.5"
