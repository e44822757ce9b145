#!/usr/bin/env bash
# Writes the worksheet benchmark's workbook with libxlsxwriter and reads it back through the
# worksheet reader, RUNS times each, and prints the medians.
#   bench/run_sheet.sh [ROWS] [RUNS] [BUILD]     defaults: 1000000 rows, 3 runs, build
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
rows=${1:-1000000}
runs=${2:-3}
build=${3:-build}
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
cmake --build "$build" --target bench_sheet_read >/dev/null
bin="$build/bench/bench_sheet_read"
file="$work/sheet_read.xlsx"
: > "$work/sheet_write.txt"
: > "$work/sheet_read.txt"
for _ in $(seq 1 "$runs"); do
    "$bin" write "$file" "$rows" | tee -a "$work/sheet_write.txt"
    "$bin" read "$file" | tee -a "$work/sheet_read.txt"
done
write=$(sed -E 's/.* in ([0-9.]+) s.*/\1/' "$work/sheet_write.txt" | median)
read=$(sed -E 's/.* in ([0-9.]+) s.*/\1/' "$work/sheet_read.txt" | median)
peak=$(sed -E 's/.*peak ([0-9]+) MB.*/\1/' "$work/sheet_read.txt" | median)
echo "median: write $write s, read $read s (ratio $(awk -v r="$read" -v w="$write" 'BEGIN {printf "%.2f", r / w}')), read peak $peak MB"
