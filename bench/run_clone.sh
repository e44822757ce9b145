#!/usr/bin/env bash
# The clone against its yardstick, back to back: CloneRun of the ROWS-row BENCH table into a new
# database ("Create new tables": the structure is made from the source's script, then the rows)
# vs a plain prepared copy loop on the Firebird client API (commit every 10,000 rows), the two
# alternating in each pair; per-pair ratios and their median, with the load average beside them.
#   bench/run_clone.sh [ROWS] [PAIRS] [WHERE...]   defaults: 1000000 rows, 3 pairs, embedded server
# VELMOR_BENCH_BUILD=build takes the programs from an existing build instead of build-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
rows=${1:-1000000}
pairs=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
places=${*:-embedded server}
work=${VELMOR_CC_BENCH_DIR:-/tmp/velmor-cc-bench}
host=${VELMOR_FB_HOST:-127.0.0.1}
mkdir -p "$work"
chmod 777 "$work"
use_bench_build bench_compare_clone bench_open_select
bin=$build/bench
src="$work/src.fdb"
if [ ! -f "$src.rows" ] || [ "$(cat "$src.rows")" != "$rows" ]; then
    "$bin/bench_open_select" prepare "$src" "$rows"
    chmod 666 "$src"
    echo "$rows" > "$src.rows"
fi
field() { grep -o "$1=[0-9.]*" <<<"$2" | cut -d= -f2; }
for where in $places; do
    if [ "$where" = server ]; then s="$host:$src"; d="$host:$work/dst.fdb"
    else s="$src"; d="$work/dst.fdb"; fi
    ratios=()
    for i in $(seq 1 "$pairs"); do
        declare -A speed=()
        # Alternate the order: the disk's pace drifts over minutes.
        for what in $( [ $((i % 2)) = 1 ] && echo "clone plain" || echo "plain clone"); do
            rm -f "$work/dst.fdb"
            out=$("$bin/bench_compare_clone" "$what" "$s" "$d")
            echo "$where pair $i: $out (load $(cut -d' ' -f1-3 /proc/loadavg))"
            speed[$what]=$(field rows_per_s "$out")
        done
        ratios+=("$(awk -v a="${speed[clone]}" -v b="${speed[plain]}" 'BEGIN {printf "%.2f", a / b}')")
    done
    rm -f "$work/dst.fdb"
    echo "$where: per-pair ratios ${ratios[*]}, median $(printf '%s\n' "${ratios[@]}" | median)"
done
