#!/usr/bin/env bash
# SELECT * of the benchmark table over MariaDB: the driver on the client library, Qt's QMYSQL
# driver and `mariadb --quick` to /dev/null (the limit), interleaved in every round, with
# medians of the per-round ratios and peak memory.
#   bench/run_mariadb.sh [ROWS] [RUNS]    defaults: 1000000 rows, 5 runs
#   VELMOR_BENCH_BUILD=dir uses an existing build instead of building build-bench in Release.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
source tools/test-env.sh
rows=${1:-1000000}
runs=${2:-5}
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
use_bench_build bench_mariadb_select
bin=$build/bench/bench_mariadb_select
if [ ! -f "$work/mariadb.rows" ] || [ "$(cat "$work/mariadb.rows")" != "$rows" ]; then
    "$bin" prepare "$rows"
    echo "$rows" > "$work/mariadb.rows"
fi
field() { grep -ow "$1=[0-9.]*" | cut -d= -f2; }

: > "$work/mariadb-rounds.txt"
for round in $(seq 1 "$runs"); do
    new=$("$bin" fetch mariadb)
    qt=$("$bin" fetch qt)
    /usr/bin/time -f "%e %M" -o "$work/cli.time" \
        env MYSQL_PWD="$VELMOR_MYSQL_PASSWORD" mariadb --quick -h "$VELMOR_MYSQL_HOST" -P "$VELMOR_MYSQL_PORT" \
        -u "$VELMOR_MYSQL_USER" "$VELMOR_MYSQL_DB" -e "SELECT * FROM velmor_bench" > /dev/null
    read -r cli_s cli_kb < "$work/cli.time"
    n=$(echo "$new" | field seconds); q=$(echo "$qt" | field seconds)
    echo "round $round: driver ${n}s ($(echo "$new" | field peak_delta_mb) MB peak growth," \
         "store $(echo "$new" | field store_mb) MB, first chunk $(echo "$new" | field first_chunk_seconds)s)," \
         "qt ${q}s ($(echo "$qt" | field peak_delta_mb) MB), mariadb --quick ${cli_s}s ($((cli_kb / 1024)) MB peak RSS)"
    echo "$n $q $cli_s $(echo "$new" | field peak_delta_mb) $(echo "$new" | field store_mb) $cli_kb" >> "$work/mariadb-rounds.txt"
done
r=$work/mariadb-rounds.txt
echo
echo "SELECT * of $rows rows over MariaDB, medians of $runs interleaved rounds:"
echo "  driver $(awk '{print $1}' "$r" | median)s, Qt QMYSQL $(awk '{print $2}' "$r" | median)s," \
     "mariadb --quick $(awk '{print $3}' "$r" | median)s"
echo "  driver / mariadb --quick: $(awk '{printf "%.2f\n", $1 / $3}' "$r" | median)×;" \
     "Qt / mariadb --quick: $(awk '{printf "%.2f\n", $2 / $3}' "$r" | median)×"
echo "  driver peak growth / store: $(awk '{printf "%.2f\n", $4 / $5}' "$r" | median)×" \
     "(peak $(awk '{print $4}' "$r" | median) MB, store $(awk '{print $5}' "$r" | median) MB);" \
     "mariadb --quick peak RSS $(awk '{printf "%.0f\n", $6 / 1024}' "$r" | median) MB"
