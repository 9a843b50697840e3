#!/usr/bin/env bash
# Runs each benchmark briefly and prints its figures. Benchmarks report; they never fail on speed.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
for b in build/bin/bench_*; do
  echo "-- $(basename "$b")"
  "$b" --benchmark_min_time=2 --benchmark_counters_tabular=true
done
