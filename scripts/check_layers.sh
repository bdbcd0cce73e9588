#!/bin/sh
# Fails when a source file includes a header from a folder above its own.
# The folders of src/, from the ground up: each may include its own headers
# and those of the folders before it, never those after it.
set -eu
LAYERS="platform fileutil core nodelist msg config output intake merge report check run"

root=${1:-$(dirname "$0")/../src}
rank() {
  i=0
  for l in $LAYERS; do
    [ "$l" = "$1" ] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}

status=0
for dir in "$root"/*/; do
  folder=$(basename "$dir")
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    echo "$root/$folder: folder not in the layer order of $0" >&2
    status=1
    continue
  fi
  for file in "$dir"*; do
    [ -f "$file" ] || continue
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]*/' "$file" | while IFS= read -r hit; do
      target=$(printf '%s\n' "$hit" | sed 's|^[^"]*"\([^"/]*\)/.*|\1|')
      other=$(rank "$target")
      if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
        echo "$file:${hit%%:*}: $folder includes from $target, a folder above it"
      fi
    done
  done
done > "${TMPDIR:-/tmp}/layers.$$"
# The processor's own instructions are used in platform/ alone: every other
# folder calls its small functions, each with a portable version.
grep -rn -e '#[[:space:]]*include[[:space:]]*<[a-z]*intrin\.h>' -e '__builtin_cpu_supports' -e '\b_mm[0-9]*_' \
  "$root" --include='*.cpp' --include='*.h' | grep -v "^$root/platform/" | sed 's/$/: processor instructions outside platform\//' \
  >> "${TMPDIR:-/tmp}/layers.$$" || true
if [ -s "${TMPDIR:-/tmp}/layers.$$" ]; then
  cat "${TMPDIR:-/tmp}/layers.$$" >&2
  status=1
fi
rm -f "${TMPDIR:-/tmp}/layers.$$"
exit $status
