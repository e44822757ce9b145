#!/usr/bin/env bash
# The master data window on the benchmark table:
#   1. storing a changed row and showing the reloaded rows on it ("OK"), beside isql-fb fetching
#      the same rows (the window's own SELECT, every column, in the same order) to /dev/null,
#      interleaved: the order of the two turns from round to round;
#   2. typing into the search box on the 1,000,000-row table sorted by name: per keystroke.
#   bench/run_torzs.sh [SAVE_ROWS] [RUNS] [SEARCH_ROWS]
#   defaults: 100000 rows to save in, 5 rounds, 1000000 rows to search; files in
#   $VELMOR_BENCH_DIR (default /tmp/velmor-bench).
#   VELMOR_BENCH_BUILD=dir uses an existing build instead of building build-bench in Release.
set -euo pipefail
cd "$(dirname "$0")/.."
save_rows=${1:-100000}
runs=${2:-5}
search_rows=${3:-1000000}
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
. bench/common.sh
use_bench_build bench_torzs_window
bin=$build/bench/bench_torzs_window
field() { grep -o "$1=[0-9.]*" | tail -1 | cut -d= -f2; }
prepare() { # file rows
    if [ ! -f "$1.rows" ] || [ "$(cat "$1.rows")" != "$2" ]; then
        rm -f "$1"
        "$bin" prepare "$1" "$2"
        echo "$2" > "$1.rows"
    fi
}

save_db="$work/torzs_save.fdb"
prepare "$save_db" "$save_rows"
# What the window runs after a save on this table (no filter, sorted by the first column).
printf 'SET HEADING OFF;\nSelect * From BENCH order by ID;\n' > "$work/torzs_select.sql"
isql_ms() {
    local t0 t1
    t0=$(date +%s%N)
    isql-fb -q -ch UTF8 -user SYSDBA "$save_db" -i "$work/torzs_select.sql" > /dev/null
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000000 ))
}
window_ms() { "$bin" save "$save_db" 5 | tee -a "$work/torzs_save.log" | field median_ms; }

: > "$work/torzs_save.log"
out=$work/torzs-rounds.txt
: > "$out"
echo "uptime at start: $(uptime)"
for round in $(seq 1 "$runs"); do
    if [ $((round % 2)) = 1 ]; then
        w=$(window_ms); i=$(isql_ms)
    else
        i=$(isql_ms); w=$(window_ms)
    fi
    echo "round $round: save and reload ${w} ms (median of 5 saves), isql-fb ${i} ms, ratio $(awk -v a="$w" -v b="$i" 'BEGIN {printf "%.2f", a / b}')"
    echo "$w $i" >> "$out"
done
echo "uptime after the saves: $(uptime)"
echo "Save and reload on $save_rows rows, medians of $runs rounds: window $(awk '{print $1}' "$out" | median) ms," \
     "isql-fb $(awk '{print $2}' "$out" | median) ms; ratio $(awk '{printf "%.3f\n", $1 / $2}' "$out" | median)×"

search_db="$work/torzs_search.fdb"
prepare "$search_db" "$search_rows"
# A name near the end of the sort order, one in the middle, and one no row has (every keystroke
# then scans all rows for the longest match).
for round in $(seq 1 "$runs"); do
    "$bin" search "$search_db" "Ügyfél neve 99998" "ügyfél neve 5123" "Ügyfél neve 12x45"
done | tee "$work/torzs_search.log"
echo "uptime after the searches: $(uptime)"
echo "Search as you type on $search_rows rows: median per keystroke of the $runs runs' medians" \
     "$(grep -o 'median_ms=[0-9.]*' "$work/torzs_search.log" | cut -d= -f2 | median) ms, highest of the runs' maxima" \
     "$(grep -o ' max_ms=[0-9.]*' "$work/torzs_search.log" | cut -d= -f2 | sort -n | tail -1) ms" \
     "(CPU time of the window's thread at most" \
     "$(grep -o 'cpu_max_ms=[0-9.]*' "$work/torzs_search.log" | cut -d= -f2 | sort -n | tail -1) ms)"
