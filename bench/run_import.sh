#!/usr/bin/env bash
# The import row loop beside a plain prepared SELECT+INSERT loop over the same rows (commit every
# 10,000 rows), embedded engine, keyed 8-column table, no master checks. Medians of RUNS runs.
#   bench/run_import.sh [ROWS] [RUNS]   defaults: 100000 rows, 3 runs
#   VELMOR_BENCH_BUILD=build uses an existing build folder instead of a Release build-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
rows=${1:-100000}
runs=${2:-3}
work=${VELMOR_IMPORT_BENCH_DIR:-/tmp/velmor-import-bench}
build=${VELMOR_BENCH_BUILD:-build-bench}
mkdir -p "$work"
if [ "$build" = build-bench ]; then
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target bench_import_run >/dev/null
bin="$build/bench/bench_import_run"

field() { grep -o "$1=[0-9.]*" "$2" | cut -d= -f2; }

: > "$work/import.txt"; : > "$work/plain.txt"
for i in $(seq 1 "$runs"); do
    # Alternate the order: the disk's pace drifts over minutes.
    for what in $( [ $((i % 2)) = 1 ] && echo "import plain" || echo "plain import"); do
        "$bin" "$what" "$work/$what.fdb" "$rows" | grep -v '^message' | tee -a "$work/$what.txt"
        rm -f "$work/$what.fdb"
    done
done
im=$(field rows_per_s "$work/import.txt" | median)
pl=$(field rows_per_s "$work/plain.txt" | median)
rss=$(field peak_delta_mb "$work/import.txt" | median)
echo
echo "import $im rows/s, plain loop $pl rows/s, ratio $(awk -v a="$im" -v b="$pl" 'BEGIN {printf "%.2f", a / b}'), import peak growth $rss MB"
