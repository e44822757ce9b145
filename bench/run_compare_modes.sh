#!/usr/bin/env bash
# Compare of two ROWS-row BENCH tables in the default and the exact mode, each against reading
# both tables in full, embedded engine; RUNS runs, medians of the ratios.
#   bench/run_compare_modes.sh [ROWS] [RUNS]   defaults: 1000000 rows, 3 runs
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
rows=${1:-1000000}
runs=${2:-3}
work=${VELMOR_CMP_BENCH_DIR:-/tmp/velmor-cmp-bench}
mkdir -p "$work"
use_bench_build bench_compare_modes
bin=$build/bench/bench_compare_modes
if [ ! -f "$work/modes.rows" ] || [ "$(cat "$work/modes.rows")" != "$rows" ]; then
    "$bin" prepare "$work" "$rows"
    echo "$rows" > "$work/modes.rows"
fi
: > "$work/modes.txt"
for i in $(seq 1 "$runs"); do
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    "$bin" run "$work/modes1.fdb" "$work/modes2.fdb" | tee -a "$work/modes.txt"
done
for mode in default exact; do
    r=$(grep "mode=$mode " "$work/modes.txt" | grep -o "ratio=[0-9.]*" | cut -d= -f2 | median)
    echo "$mode: median compare / reading both = $r (bar: at most 2)"
done
