#!/usr/bin/env bash
# Sets everything up and runs every test: the suite on the release build, the same suite built
# with AddressSanitizer + UndefinedBehaviorSanitizer, the fuzz targets for a bounded time each, and
# the benchmarks (figures only).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --sanitize

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp

status=0
echo "== tests (release build)"
ctest --test-dir build --output-on-failure -j 2 --timeout 600 || status=1
echo "== tests (sanitizer build)"
ctest --test-dir build-asan --output-on-failure -j 2 --timeout 900 || status=1
echo "== fuzz targets"
scripts/fuzz.sh || status=1
echo "== benchmarks"
scripts/bench.sh || status=1
exit $status
