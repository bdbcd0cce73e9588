#!/bin/sh
# The line and branch coverage of the fast paths' portable versions (and of
# their wide ones) by the tests: the test program built with clang's source
# coverage in a build folder of its own, run as `make test` runs it (every
# test, the end-to-end runs through an instrumented vorlix too), and
# llvm-cov's figures printed for the files that hold the fast paths, with
# the lines and branches that never ran. Not part of `make test` (it takes a
# build of its own). Usage: scripts/coverage.sh [build-dir] [gtest filter]
# (make coverage; filter "*" by default, e.g. '*ByteScan*:*Crc*' for the
# reference tests alone).
set -eu
build=${1:-build-coverage}
filter=${2:-*}
jobs=${JOBS:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
flags="-O1 -g0 -fprofile-instr-generate -fcoverage-mapping"
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j "$jobs" --target vorlix_tests vorlix
build=$(cd "$build" && pwd)
profiles="$build/profiles"
rm -rf "$profiles"; mkdir -p "$profiles"
tmp=${TMPDIR:-$("$here/scripts/test_tmpdir.sh")}
# Every process (the test program and each vorlix it starts) writes into a
# small pool of files that the profiles merge into.
(cd "$build" && TZ=UTC TMPDIR=$tmp LLVM_PROFILE_FILE="$profiles/%4m.profraw" \
   ./vorlix_tests --gtest_brief=1 "--gtest_filter=$filter") || {
  echo "the tests failed: the figures below are of a failing run"
}
# Once more at the baseline level, as make test runs the end-to-end runs.
if [ "$filter" = "*" ]; then
  e2e=$(sed -n 's/^TEST\(_F\|_P\)\?(\([A-Za-z0-9_]*\),.*/\2.*:*\/\2.*/p' "$here"/tests/e2e/*.cpp | sort -u | paste -sd:)
  (cd "$build" && TZ=UTC TMPDIR=$tmp VORLIX_CPU=baseline LLVM_PROFILE_FILE="$profiles/%4m.profraw" \
     ./vorlix_tests --gtest_brief=1 "--gtest_filter=$e2e" >/dev/null) || true
fi
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$build/coverage.profdata"
# The files of the fast paths: the scans and classes of bytes, the CRC,
# the split, the flags check, the difference scan and the number set.
files="src/platform/byte_scan.h src/platform/file_stream.cpp src/core/crc16.cpp src/core/number_set.cpp
src/nodelist/entry_fields.cpp src/nodelist/entry_warnings.h src/nodelist/flags_check.cpp src/output/diff_scan.cpp"
paths=""
for f in $files; do paths="$paths $here/$f"; done
echo "== coverage by file (regions, functions, lines, branches)"
# shellcheck disable=SC2086
llvm-cov report "$build/vorlix_tests" -object "$build/vorlix" -instr-profile="$build/coverage.profdata" \
  -show-branch-summary $paths | sed "s|$here/||"
echo
echo "== coverage by function: lines (count, missed, cover), branches (count, missed, cover)"
# shellcheck disable=SC2086
llvm-cov report "$build/vorlix_tests" -object "$build/vorlix" -instr-profile="$build/coverage.profdata" \
  -show-functions -show-branch-summary $paths 2>/dev/null | sed "s|$here/||" | c++filt |
  awk '/^File / { print; next }
       NF >= 10 && $(NF) ~ /%$/ && $1 != "Name" {
         name = $1; for (i = 2; i <= NF - 9; ++i) name = name " " $i
         printf "  %-72.72s %6s %4s %8s %6s %4s %8s\n", name, $(NF-5), $(NF-4), $(NF-3), $(NF-2), $(NF-1), $NF }'
echo
echo "== lines and branches that never ran (each instance of a template by itself)"
# shellcheck disable=SC2086
llvm-cov show "$build/vorlix_tests" -object "$build/vorlix" -instr-profile="$build/coverage.profdata" \
  -show-branches=count -show-line-counts -show-instantiations $paths | c++filt |
  awk -v root="$here/" '
    /^\// { file = substr($0, length(root) + 1); sub(/:$/, "", file); where = ""; next }
    /^  \| [^ |]/ { where = substr($0, 5); sub(/:$/, "", where); next }
    /^ *[0-9]+\|/ { where = "" }
    /^ *(\| *)*[0-9]+\| *0\|/ { print file (where != "" ? " (" where ")" : "") ": line " $0; next }
    /Branch \(/ && (/True: 0,/ || /False: 0\]/) { print file (where != "" ? " (" where ")" : "") ": " $0 }' |
  sed 's/  */ /g'
