#!/usr/bin/env bash
# Runs the benchmarks side by side with Firebird's own isql-fb on the same database file
# (embedded engine) and prints the medians of several runs: opening a SELECT here, then the Run
# SQL benchmarks of bench/run_exec.sh.
#   bench/run.sh [ROWS] [RUNS] [STATEMENTS] [BIG]
#   defaults: 1000000 rows, 3 runs, 100000 and 400000 INSERT statements
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
rows=${1:-1000000}
runs=${2:-3}
statements=${3:-100000}
big=${4:-400000}
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
build_bench bench_open_select bench_exec_script bench_exec_select
bin=build-bench/bench/bench_open_select
db="$work/open_select.fdb"
if [ ! -f "$db.rows" ] || [ "$(cat "$db.rows")" != "$rows" ]; then
    "$bin" prepare "$db" "$rows"
    echo "$rows" > "$db.rows"
fi
echo "SELECT * FROM BENCH;" > "$work/select.sql"

: > "$work/velmor.txt"
: > "$work/isql.txt"
for _ in $(seq 1 "$runs"); do
    "$bin" open "$db" | tee -a "$work/velmor.txt"
    start=$(date +%s%N)
    isql-fb -q -ch UTF8 -user SYSDBA "$db" -i "$work/select.sql" > /dev/null
    end=$(date +%s%N)
    echo "isql seconds=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) / 1e9}')" | tee -a "$work/isql.txt"
done
v=$(grep -o 'seconds=[0-9.]*' "$work/velmor.txt" | cut -d= -f2 | median)
i=$(grep -o 'seconds=[0-9.]*' "$work/isql.txt" | cut -d= -f2 | median)
raw=$(grep -o 'raw_mb=[0-9.]*' "$work/velmor.txt" | head -1 | cut -d= -f2)
peak=$(grep -o 'peak_delta_mb=[0-9.]*' "$work/velmor.txt" | cut -d= -f2 | median)
echo
echo "open SELECT * of $rows rows: velmor ${v}s, isql-fb ${i}s, time ratio $(awk -v a="$v" -v b="$i" 'BEGIN {printf "%.2f", a / b}')"
echo "memory: raw values ${raw} MB, peak growth ${peak} MB, ratio $(awk -v a="$peak" -v b="$raw" 'BEGIN {printf "%.2f", a / b}')"
echo
bench/run_exec.sh "$rows" "$runs" "$statements" "$big"
