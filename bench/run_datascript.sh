#!/usr/bin/env bash
# The data script benchmark, side by side with isql-fb printing the same SELECT into a file
# (embedded engine, the BENCH table of bench_open_select): for each row count, MB/s of the
# written file and peak memory, medians of RUNS runs. Memory should not grow with the rows.
#   bench/run_datascript.sh [RUNS] [ROW COUNTS...]   defaults: 3 runs of 250000 and 1000000 rows
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
runs=${1:-3}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(250000 1000000)
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
build_bench bench_data_script
bin=build-bench/bench
db="$work/open_select.fdb"
largest=$(printf '%s\n' "${counts[@]}" | sort -n | tail -1)
if [ ! -f "$db" ] || [ ! -f "$db.rows" ] || [ "$(cat "$db.rows")" -lt "$largest" ]; then
    cmake --build build-bench --target bench_open_select >/dev/null
    "$bin/bench_open_select" prepare "$db" "$largest"
    echo "$largest" > "$db.rows"
fi

field() { grep -o "$1=[0-9.]*" "$2" | cut -d= -f2; }

summary=()
for n in "${counts[@]}"; do
    script="$work/datascript_$n.sql"
    select="$work/datascript_select_$n.sql"
    isqlout="$work/datascript_isql_$n.txt"
    echo "SELECT FIRST $n * FROM BENCH;" > "$select"
    : > "$work/datascript_velmor_$n.txt"
    : > "$work/datascript_isqlrun_$n.txt"
    for _ in $(seq 1 "$runs"); do
        "$bin/bench_data_script" write "$db" "$n" "$script" | tee -a "$work/datascript_velmor_$n.txt"
        rm -f "$isqlout"
        start=$(date +%s%N)
        /usr/bin/time -f "%M" -o "$work/datascript_isql_rss.txt" \
            isql-fb -q -ch UTF8 -user SYSDBA "$db" -i "$select" -o "$isqlout"
        end=$(date +%s%N)
        bytes=$(stat -c %s "$isqlout")
        echo "isql rows=$n seconds=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) / 1e9}')" \
            "file_mb=$(awk -v s="$bytes" 'BEGIN {printf "%.1f", s / 1048576}')" \
            "mb_per_s=$(awk -v s="$bytes" -v a="$start" -v b="$end" 'BEGIN {printf "%.1f", s / 1048576 / ((b - a) / 1e9)}')" \
            "peak_rss_mb=$(awk '{printf "%.1f", $1 / 1024}' "$work/datascript_isql_rss.txt")" \
            | tee -a "$work/datascript_isqlrun_$n.txt"
    done
    v="$work/datascript_velmor_$n.txt"
    i="$work/datascript_isqlrun_$n.txt"
    summary+=("$n rows: velmor $(field mb_per_s "$v" | median) MB/s ($(field file_mb "$v" | head -1) MB in $(field seconds "$v" | median) s), peak RSS $(field peak_rss_mb "$v" | median) MB (growth while writing $(field peak_delta_mb "$v" | median) MB); isql-fb $(field mb_per_s "$i" | median) MB/s ($(field file_mb "$i" | head -1) MB in $(field seconds "$i" | median) s), peak RSS $(field peak_rss_mb "$i" | median) MB")
    rm -f "$script" "$isqlout"
done
echo
echo "data script, medians of $runs runs:"
printf '  %s\n' "${summary[@]}"
