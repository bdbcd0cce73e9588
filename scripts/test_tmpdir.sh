#!/bin/sh
# Prints the directory the tests make their trees in: a memory file system
# (/dev/shm) when it is there, writable and roomy, else $TMPDIR or /tmp. The
# tests write and sync thousands of small trees; on a disk they wait for it
# most of their time, in memory they do not, and they test the same code.
set -eu
shm=/dev/shm
if [ -d "$shm" ] && [ -w "$shm" ]; then
  free_kb=$(df -Pk "$shm" 2>/dev/null | awk 'NR == 2 { print $4 }')
  if [ -n "$free_kb" ] && [ "$free_kb" -ge 2097152 ]; then
    echo "$shm"
    exit 0
  fi
fi
echo "${TMPDIR:-/tmp}"
