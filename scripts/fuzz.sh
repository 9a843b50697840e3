#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a bounded time on its
# committed seed corpus (tests/fuzz/corpus/<name>/). A crash, a sanitizer report or a broken
# property fails the run; the input that found it is left in build-fuzz/fuzz-findings/.
#   scripts/fuzz.sh              every target, QUORVEL_FUZZ_SECONDS (default 25) seconds each
#   scripts/fuzz.sh NAME...      only these targets (soapreply, profile, ...)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUORVEL_FUZZ_SECONDS:-25}
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_FUZZ=ON \
  -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ls tests/fuzz/corpus)
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for name in "${targets[@]}"; do
  findings=build-fuzz/fuzz-findings/$name
  work=build-fuzz/fuzz-corpus/$name  # new inputs go here; the committed seeds stay as they are
  mkdir -p "$findings" "$work"
  echo "== fuzz $name (${seconds}s)"
  if ! build-fuzz/bin/${name}_fuzz -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" "tests/fuzz/corpus/$name" \
      >"$findings/log.txt" 2>&1; then
    echo "fuzz $name: FAILED; the input is in $findings/, the report in $findings/log.txt" >&2
    grep -E "ERROR|property broken|runtime error|SUMMARY" "$findings/log.txt" | head -5 >&2 || true
    status=1
  else
    grep -E "stat::number_of_executed_units|cov: " "$findings/log.txt" | tail -2 || true
  fi
done
exit $status
