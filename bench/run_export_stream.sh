#!/usr/bin/env bash
# `velmor-cli export` of SELECT * FROM BENCH (8 columns) into every format at two sizes, its peak
# resident memory (GNU time's maximum RSS) and its time; the export streams, so the peak at the
# larger size should stay within 1.2× of the smaller one. `velmor-cli sql` to /dev/null beside it.
#   bench/run_export_stream.sh [SMALL] [LARGE] [FORMATS]   defaults: 1000000 5000000 "xlsx xlsm xls dbf db txt sql"
#   VELMOR_BENCH_BUILD=dir uses an existing build instead of building build-bench in Release.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
small=${1:-1000000}
large=${2:-5000000}
formats=${3:-xlsx xlsm xls dbf db txt sql}
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
use_bench_build bench_open_select velmor-cli
cli=$build/src/cli/velmor-cli
export XDG_CONFIG_HOME="$work/cli-config"
export VELMOR_PASSWORD=masterkey

for rows in $small $large; do
    db="$work/export_$rows.fdb"
    [ -f "$db.rows" ] && [ "$(cat "$db.rows")" = "$rows" ] || {
        "$build/bench/bench_open_select" prepare "$db" "$rows"
        echo "$rows" > "$db.rows"
    }
done

measure() { # rows label command...
    local rows=$1 label=$2; shift 2
    local log="$work/export-time.txt"
    /usr/bin/time -v "$@" 2> "$log" > /dev/null || { echo "$label at $rows rows failed:" >&2; tail -3 "$log" >&2; echo "$label $rows failed"; return; }
    local kb secs
    kb=$(grep "Maximum resident" "$log" | awk '{print $NF}')
    secs=$(grep "Elapsed (wall clock)" "$log" | awk '{print $NF}')
    echo "$label $rows peak_rss_mb=$(awk -v k="$kb" 'BEGIN {printf "%.1f", k / 1024}') wall=$secs"
}

for rows in $small $large; do
    db="$work/export_$rows.fdb"
    measure "$rows" "sql-to-null" "$cli" sql "$db" "SELECT * FROM BENCH" --format csv --quiet
    for f in $formats; do
        out="$work/export_$rows.$f"
        measure "$rows" "$f" "$cli" export "$db" "SELECT * FROM BENCH" -o "$out" --quiet
        rm -f "$out"
    done
done
