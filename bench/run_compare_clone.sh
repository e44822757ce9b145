#!/usr/bin/env bash
# Clone and compare side by side with their yardsticks, embedded engine and loopback server:
#   clone of the ROWS-row BENCH table into a new database vs a plain prepared copy loop on the
#   Firebird client API (commit every 10,000 rows); compare of two CMP-row tables that differ in
#   1% of rows vs reading both tables in full. Medians of RUNS runs.
#   bench/run_compare_clone.sh [ROWS] [RUNS] [CMP]   defaults: 1000000 rows, 3 runs, 100000 rows
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
rows=${1:-1000000}
runs=${2:-3}
cmp=${3:-100000}
# The server opens the files too: a folder everybody may write to.
work=${VELMOR_CC_BENCH_DIR:-/tmp/velmor-cc-bench}
host=${VELMOR_FB_HOST:-127.0.0.1}
mkdir -p "$work"
chmod 777 "$work"
build_bench bench_compare_clone bench_open_select
bin=build-bench/bench
src="$work/src.fdb"
if [ ! -f "$src.rows" ] || [ "$(cat "$src.rows")" != "$rows" ]; then
    "$bin/bench_open_select" prepare "$src" "$rows"
    chmod 666 "$src"
    echo "$rows" > "$src.rows"
fi
"$bin/bench_compare_clone" prepare-compare "$work" "$cmp"

field() { grep -o "$1=[0-9.]*" "$2" | cut -d= -f2; }

for where in embedded server; do
    if [ "$where" = server ]; then s="$host:$src"; d="$host:$work/dst.fdb"; c1="$host:$work/cmp1.fdb"; c2="$host:$work/cmp2.fdb"
    else s="$src"; d="$work/dst.fdb"; c1="$work/cmp1.fdb"; c2="$work/cmp2.fdb"; fi
    : > "$work/clone_$where.txt"; : > "$work/plain_$where.txt"; : > "$work/compare_$where.txt"
    for i in $(seq 1 "$runs"); do
        # Alternate the order: the disk's pace drifts over minutes.
        for what in $( [ $((i % 2)) = 1 ] && echo "clone plain" || echo "plain clone"); do
            rm -f "$work/dst.fdb"
            "$bin/bench_compare_clone" "$what" "$s" "$d" | tee -a "$work/${what}_$where.txt"
        done
        "$bin/bench_compare_clone" compare "$c1" "$c2" | tee -a "$work/compare_$where.txt"
    done
    rm -f "$work/dst.fdb"
    cl=$(field rows_per_s "$work/clone_$where.txt" | median)
    pl=$(field rows_per_s "$work/plain_$where.txt" | median)
    rss=$(field peak_delta_mb "$work/clone_$where.txt" | median)
    rd=$(field read_both_seconds "$work/compare_$where.txt" | median)
    co=$(field compare_seconds "$work/compare_$where.txt" | median)
    crss=$(field peak_delta_mb "$work/compare_$where.txt" | median)
    echo
    echo "$where: clone $cl rows/s, plain loop $pl rows/s, ratio $(awk -v a="$cl" -v b="$pl" 'BEGIN {printf "%.2f", a / b}'), clone peak growth $rss MB"
    echo "$where: compare ${co}s, reading both ${rd}s, ratio $(awk -v a="$co" -v b="$rd" 'BEGIN {printf "%.2f", a / b}'), compare peak growth $crss MB"
    echo
done
