#!/usr/bin/env bash
# The Run SQL benchmarks, side by side with isql-fb in the same run (embedded engine, database
# files at Firebird's default forced writes), medians of RUNS runs:
#   1. a script of single-row INSERTs through the command executor, beside isql-fb running the
#      same INSERTs with a COMMIT after each (the executor commits each statement on its own);
#   2. the same script file through the script-file runner, and its peak memory for STATEMENTS
#      and BIG statements;
#   3. SELECT * of the BENCH table through the executor into the grid model, beside the plain
#      open of the same SELECT in the same process.
#   bench/run_exec.sh [ROWS] [RUNS] [STATEMENTS] [BIG]   defaults: 1000000 3 100000 400000
# bench/run.sh calls it; it can run alone.
#
#   bench/run_exec.sh transactions [RUNS] [MB]   defaults: 3 300
# runs only the scripts with their own transactions, the same file through the script runner and
# through isql-fb, each on a new database file (forced writes on, Firebird's default):
#   1. 200,000 single-row INSERTs with a COMMIT after every 1,000;
#   2. MB megabytes of INSERTs of about 4 KB each, a COMMIT after every 1,000, with the runner's
#      peak resident memory beside its memory before the run.
# VELMOR_BENCH_BUILD=build takes the programs from that build instead of a Release build-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

field() { grep -o "$1=[0-9.]*" "$2" | cut -d= -f2; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

if [ "${1:-}" = transactions ]; then
    runs=${2:-3}
    mb=${3:-300}
    work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
    mkdir -p "$work"
    use_bench_build bench_exec_script
    bin=$build/bench
    small="$work/insert_200000_every_1000.sql"
    big="$work/big_$mb.sql"
    [ -f "$small" ] || "$bin/bench_exec_script" write-commit "$work" 200000 1000
    [ -f "$big" ] || "$bin/bench_exec_script" write-big "$work" "$mb"
    db="$work/tx.fdb"
    : > "$work/tx_runner.txt"
    : > "$work/tx_isql.txt"
    isql_run() { # SCRIPT TABLE KIND
        "$bin/bench_exec_script" newdb "$db" > /dev/null
        local start end landed want
        want=$(grep -c '^INSERT' "$1")
        start=$(date +%s%N)
        /usr/bin/time -f "%M %U %S" -o "$work/isql_rss.txt" isql-fb -q -ch UTF8 -user SYSDBA "$db" -i "$1" > /dev/null
        end=$(date +%s%N)
        landed=$("$bin/bench_exec_script" count "$db" "$2" | cut -d= -f2)
        echo "isql kind=$3 statements=$want seconds=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) / 1e9}')" \
            "per_s=$(awk -v a="$start" -v b="$end" -v n="$want" 'BEGIN {printf "%.1f", n / ((b - a) / 1e9)}')" \
            "cpu_s=$(awk '{printf "%.2f", $2 + $3}' "$work/isql_rss.txt")" \
            "peak_mb=$(awk '{printf "%.1f", $1 / 1024}' "$work/isql_rss.txt") rows=$landed" \
            "$([ "$landed" = "$want" ] && echo ok || echo MISMATCH)" | tee -a "$work/tx_isql.txt"
    }
    runner_run() { # SCRIPT TABLE KIND
        "$bin/bench_exec_script" newdb "$db" > /dev/null
        "$bin/bench_exec_script" runfile "$db" "$1" "$2" | head -1 | sed "s/^runfile /runfile kind=$3 /" |
            tee -a "$work/tx_runner.txt"
    }
    for r in $(seq 1 "$runs"); do
        echo "run $r, load average $(cut -d' ' -f1-3 /proc/loadavg)"
        if [ $((r % 2)) = 1 ]; then
            runner_run "$small" T_INS small; isql_run "$small" T_INS small
            isql_run "$big" T_BIG big; runner_run "$big" T_BIG big
        else
            isql_run "$small" T_INS small; runner_run "$small" T_INS small
            runner_run "$big" T_BIG big; isql_run "$big" T_BIG big
        fi
    done
    rm -f "$db"
    if grep -q MISMATCH "$work/tx_runner.txt" "$work/tx_isql.txt"; then echo "a run went wrong" >&2; exit 1; fi
    for kind in small big; do
        grep "kind=$kind " "$work/tx_runner.txt" > "$work/tx_r_$kind.txt"
        grep "kind=$kind " "$work/tx_isql.txt" > "$work/tx_i_$kind.txt"
        rr=$(field per_s "$work/tx_r_$kind.txt" | median)
        ii=$(field per_s "$work/tx_i_$kind.txt" | median)
        rc=$(field cpu_s "$work/tx_r_$kind.txt" | median)
        ic=$(field cpu_s "$work/tx_i_$kind.txt" | median)
        echo "$kind: runner ${rr}/s ($(field seconds "$work/tx_r_$kind.txt" | median) s)," \
            "isql-fb ${ii}/s ($(field seconds "$work/tx_i_$kind.txt" | median) s), ratio $(ratio "$rr" "$ii");" \
            "CPU seconds runner $rc, isql-fb $ic (ratio of rates by CPU $(ratio "$ic" "$rc"));" \
            "runner memory before $(field rss_before_mb "$work/tx_r_$kind.txt" | median) MB," \
            "peak $(field peak_mb "$work/tx_r_$kind.txt" | median) MB; isql-fb peak $(field peak_mb "$work/tx_i_$kind.txt" | median) MB"
    done
    exit 0
fi
rows=${1:-1000000}
runs=${2:-3}
statements=${3:-100000}
big=${4:-400000}
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
build_bench bench_open_select bench_exec_script bench_exec_select
bin=build-bench/bench
seldb="$work/open_select.fdb"
if [ ! -f "$seldb.rows" ] || [ "$(cat "$seldb.rows")" != "$rows" ]; then
    "$bin/bench_open_select" prepare "$seldb" "$rows"
    echo "$rows" > "$seldb.rows"
fi
for n in "$statements" "$big"; do
    if [ ! -f "$work/insert_$n.sql" ] || [ ! -f "$work/insert_commit_$n.sql" ]; then
        "$bin/bench_exec_script" write "$work" "$n"
    fi
done
script="$work/insert_$statements.sql"
isqlscript="$work/insert_commit_$statements.sql"
db="$work/insert.fdb"

check() { if grep -q 'MISMATCH\|ROWS-TEXT-MISSING' "$1"; then echo "a run went wrong, see $1" >&2; exit 1; fi; }

: > "$work/exec.txt"
: > "$work/isql_insert.txt"
: > "$work/runfile.txt"
: > "$work/grid.txt"
: > "$work/pairs.txt"
run_exec() {
    "$bin/bench_exec_script" newdb "$db"
    "$bin/bench_exec_script" exec "$db" "$script" | tee -a "$work/exec.txt"
    field per_s <(tail -1 "$work/exec.txt") > "$work/last_exec"
}
run_isql() {
    "$bin/bench_exec_script" newdb "$db"
    local start end landed
    start=$(date +%s%N)
    /usr/bin/time -f "%M %U %S" -o "$work/isql_rss.txt" \
        isql-fb -q -ch UTF8 -user SYSDBA "$db" -i "$isqlscript" > /dev/null
    end=$(date +%s%N)
    landed=$("$bin/bench_exec_script" count "$db" | cut -d= -f2)
    echo "isql statements=$statements seconds=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) / 1e9}')" \
        "per_s=$(awk -v a="$start" -v b="$end" -v n="$statements" 'BEGIN {printf "%.1f", n / ((b - a) / 1e9)}')" \
        "cpu_s=$(awk '{printf "%.2f", $2 + $3}' "$work/isql_rss.txt") rows=$landed" \
        "peak_mb=$(awk '{printf "%.1f", $1 / 1024}' "$work/isql_rss.txt")" \
        "$([ "$landed" = "$statements" ] && echo ok || echo MISMATCH)" | tee -a "$work/isql_insert.txt"
    field per_s <(tail -1 "$work/isql_insert.txt") > "$work/last_isql"
}
run_runfile() {
    "$bin/bench_exec_script" newdb "$db"
    "$bin/bench_exec_script" runfile "$db" "$script" | tee -a "$work/runfile.txt"
    field per_s <(grep '^runfile' "$work/runfile.txt" | tail -1) > "$work/last_runfile"
}
for r in $(seq 1 "$runs"); do
    # The disk's pace drifts over minutes, so each run starts with another of the three.
    echo "run $r, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    case $((r % 3)) in
        1) run_exec; run_isql; run_runfile ;;
        2) run_isql; run_runfile; run_exec ;;
        0) run_runfile; run_exec; run_isql ;;
    esac
    echo "exec_ratio=$(ratio "$(cat "$work/last_exec")" "$(cat "$work/last_isql")")" \
        "runfile_ratio=$(ratio "$(cat "$work/last_runfile")" "$(cat "$work/last_isql")")" | tee -a "$work/pairs.txt"
    order=$([ $((r % 2)) = 0 ] && echo exec-first || echo plain-first)
    "$bin/bench_exec_select" grid "$seldb" "$order" | tee -a "$work/grid.txt"
done
"$bin/bench_exec_script" newdb "$db"
"$bin/bench_exec_script" runfile "$db" "$work/insert_$big.sql" | tee "$work/runfile_big.txt"
rm -f "$db" "$work/last_exec" "$work/last_isql" "$work/last_runfile"
for f in exec isql_insert runfile grid runfile_big; do check "$work/$f.txt"; done

e=$(field per_s "$work/exec.txt" | median)
i=$(field per_s "$work/isql_insert.txt" | median)
f=$(field per_s "$work/runfile.txt" | median)
es=$(field seconds "$work/exec.txt" | median)
is=$(field seconds "$work/isql_insert.txt" | median)
fs=$(field seconds "$work/runfile.txt" | median)
echo
echo "$statements INSERTs, a commit each: executor ${e}/s (${es}s), isql-fb ${i}/s (${is}s)," \
    "ratio $(ratio "$e" "$i") (median of the runs' own ratios $(field exec_ratio "$work/pairs.txt" | median))"
echo "CPU seconds (engine included): executor $(field cpu_s "$work/exec.txt" | median)," \
    "isql-fb $(field cpu_s "$work/isql_insert.txt" | median), runner $(field cpu_s "$work/runfile.txt" | median)"
echo "script file runner ${f}/s (${fs}s), ratio to isql-fb $(ratio "$f" "$i")" \
    "(median of the runs' own ratios $(field runfile_ratio "$work/pairs.txt" | median))"
echo "runner peak resident memory: $statements statements" \
    "$(field peak_mb "$work/runfile.txt" | median) MB (before the run $(field rss_before_mb "$work/runfile.txt" | median) MB)," \
    "$big statements $(field peak_mb "$work/runfile_big.txt") MB;" \
    "engine page cache $(field engine_cache_mb "$work/runfile_big.txt") MB," \
    "database $(field db_mb "$work/runfile.txt" | median) and $(field db_mb "$work/runfile_big.txt") MB;" \
    "isql-fb $(field peak_mb "$work/isql_insert.txt" | median) MB, executor $(field peak_mb "$work/exec.txt" | median) MB"
p=$(field plain_seconds "$work/grid.txt" | median)
g=$(field exec_seconds "$work/grid.txt" | median)
echo "SELECT * of $rows rows: plain open ${p}s, executor into the grid model ${g}s," \
    "ratio $(field ratio "$work/grid.txt" | median) (median of the runs' own ratios, each the median of 5 neighbouring pairs)"
