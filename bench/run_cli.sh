#!/usr/bin/env bash
# velmor-cli beside isql-fb, in the same run, on the same database files (embedded engine):
#   1. `velmor-cli run` of a script of single-row INSERTs, beside isql-fb running the same
#      INSERTs with a COMMIT after each (velmor commits each statement on its own);
#   2. `velmor-cli sql` of SELECT * FROM BENCH as CSV to /dev/null, beside isql-fb printing the
#      same SELECT to /dev/null.
# Each run takes the two tools in the other order; the medians of the runs' own ratios are printed.
#   bench/run_cli.sh [ROWS] [RUNS] [STATEMENTS]   defaults: 1000000 3 100000
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
rows=${1:-1000000}
runs=${2:-3}
statements=${3:-100000}
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
build_bench bench_open_select bench_exec_script velmor-cli
bin=build-bench/bench
cli=build-bench/src/cli/velmor-cli
seldb="$work/open_select.fdb"
if [ ! -f "$seldb.rows" ] || [ "$(cat "$seldb.rows")" != "$rows" ]; then
    "$bin/bench_open_select" prepare "$seldb" "$rows"
    echo "$rows" > "$seldb.rows"
fi
if [ ! -f "$work/insert_$statements.sql" ] || [ ! -f "$work/insert_commit_$statements.sql" ]; then
    "$bin/bench_exec_script" write "$work" "$statements"
fi
echo "SELECT * FROM BENCH;" > "$work/select.sql"
db="$work/cli_insert.fdb"
export XDG_CONFIG_HOME="$work/cli-config"   # no aliases: the databases are named by their files
export VELMOR_PASSWORD=masterkey

now() { date +%s%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", (b - a) / 1e9}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
count() { "$bin/bench_exec_script" count "$db" | cut -d= -f2; }

run_cli_insert() {
    "$bin/bench_exec_script" newdb "$db"
    cp "$work/insert_$statements.sql" "$work/cli_run.sql"
    local s e; s=$(now)
    "$cli" run "$db" "$work/cli_run.sql" --quiet || true
    e=$(now)
    rm -f "$work"/cli_run_done_*.sql "$work/cli_run.sql_BAD.TXT"
    [ "$(count)" = "$statements" ] || { echo "velmor-cli run: rows missing" >&2; exit 1; }
    secs "$s" "$e"
}
run_isql_insert() {
    "$bin/bench_exec_script" newdb "$db"
    local s e; s=$(now)
    isql-fb -q -ch UTF8 -user SYSDBA "$db" -i "$work/insert_commit_$statements.sql" > /dev/null
    e=$(now)
    [ "$(count)" = "$statements" ] || { echo "isql-fb: rows missing" >&2; exit 1; }
    secs "$s" "$e"
}
run_cli_select() {
    local s e; s=$(now)
    "$cli" sql "$seldb" "SELECT * FROM BENCH" --format csv --quiet > /dev/null
    e=$(now)
    secs "$s" "$e"
}
run_isql_select() {
    local s e; s=$(now)
    isql-fb -q -ch UTF8 -user SYSDBA "$seldb" -i "$work/select.sql" > /dev/null
    e=$(now)
    secs "$s" "$e"
}

# Once, untimed: every row arrives.
lines=$("$cli" sql "$seldb" "SELECT * FROM BENCH" --format csv --quiet | wc -l)
[ "$((lines - 1))" = "$rows" ] || { echo "velmor-cli sql: $((lines - 1)) rows of $rows" >&2; exit 1; }
: > "$work/cli_pairs.txt"
for r in $(seq 1 "$runs"); do
    echo "run $r, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    if [ $((r % 2)) = 1 ]; then
        ci=$(run_cli_insert); ii=$(run_isql_insert); cs=$(run_cli_select); is=$(run_isql_select)
    else
        ii=$(run_isql_insert); ci=$(run_cli_insert); is=$(run_isql_select); cs=$(run_cli_select)
    fi
    # rate ratio for the INSERTs (higher is better), time ratio for the SELECT (lower is better)
    echo "cli_run_s=$ci isql_run_s=$ii run_rate_ratio=$(ratio "$ii" "$ci") cli_sql_s=$cs isql_sql_s=$is sql_time_ratio=$(ratio "$cs" "$is")" \
        | tee -a "$work/cli_pairs.txt"
done
rm -f "$db"
f() { grep -o "$1=[0-9.]*" "$work/cli_pairs.txt" | cut -d= -f2 | median; }
echo
echo "$statements INSERTs, a commit each: velmor-cli run $(f cli_run_s)s, isql-fb $(f isql_run_s)s;" \
    "rate ratio $(f run_rate_ratio) (median of the runs' own ratios)"
echo "SELECT * of $rows rows as CSV to /dev/null: velmor-cli sql $(f cli_sql_s)s, isql-fb to /dev/null $(f isql_sql_s)s;" \
    "time ratio $(f sql_time_ratio)"
