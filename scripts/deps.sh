#!/bin/sh
# Installs the Debian packages that building, testing and running Vorlix need,
# but only those that are missing. Usage: scripts/deps.sh [build|test|demo|screenshot|bench|fuzz|sweep|coverage]
set -eu
what=${1:-test}
pkgs="cmake make g++ libgtest-dev libarchive-dev zlib1g-dev nlohmann-json3-dev"
# The tests drive real peers (binkd, crashmail, unzip, nlpatch of ifcico,
# chromium, tidy) and kill runs under strace.
test_pkgs="clang libclang-rt-14-dev lld arc unzip binkd groff-base man-db ifcico p7zip-full chromium tidy crashmail mandoc python3 strace"
case "$what" in
  test) pkgs="$pkgs $test_pkgs" ;;
  demo) pkgs="$pkgs arc" ;;
  screenshot) pkgs="$pkgs arc chromium" ;;
  bench) pkgs="$pkgs arc diffutils time" ;;
  fuzz) pkgs="$pkgs clang libclang-rt-14-dev" ;;
  sweep) pkgs="$pkgs arc strace python3" ;;  # scripts/strace_sweep.py
  coverage) pkgs="$pkgs $test_pkgs llvm" ;;  # make coverage: every test, and llvm-cov
esac
missing=""
for p in $pkgs; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
