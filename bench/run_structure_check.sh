#!/usr/bin/env bash
# Check Structure of a database against its own structure script, beside the time of writing
# that script, on a generated schema (embedded engine). Medians of RUNS runs, wall-clock and CPU.
#   bench/run_structure_check.sh [RUNS] [TABLES] [KEYS]   defaults: 5 runs, 2000 tables, 1500 keys
# VELMOR_BENCH_BUILD=build takes the programs from an existing build instead of a Release build.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
runs=${1:-5}
tables=${2:-2000}
keys=${3:-1500}
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
use_bench_build bench_structure_check
bin="$build/bench/bench_structure_check"
db="$work/structure_check.fdb"
if [ ! -f "$db.shape" ] || [ "$(cat "$db.shape")" != "$tables $keys" ]; then
    "$bin" prepare "$db" "$tables" "$keys"
    echo "$tables $keys" > "$db.shape"
fi
script="$work/structure_check.sql"
: > "$work/structure_runs.txt"
: > "$work/check_runs.txt"
for _ in $(seq 1 "$runs"); do
    "$bin" structure "$db" "$script" | tee -a "$work/structure_runs.txt"
    "$bin" check "$db" "$script" | tee -a "$work/check_runs.txt"
done
field() { grep -o "$1=[0-9.]*" "$2" | cut -d= -f2; }
s=$(field seconds "$work/structure_runs.txt" | median)
c=$(field seconds "$work/check_runs.txt" | median)
n=$(field statements "$work/check_runs.txt" | median)
# CPU time moves far less with the load of a shared machine than the wall-clock time does.
sc=$(field cpu "$work/structure_runs.txt" | median)
cc=$(field cpu "$work/check_runs.txt" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo
echo "$tables tables, $keys foreign keys: structure script ${s}s, check ${c}s ($n statements)," \
    "ratio $(ratio "$c" "$s"); CPU ${sc}s and ${cc}s, ratio $(ratio "$cc" "$sc")"
