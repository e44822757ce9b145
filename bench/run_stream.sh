#!/usr/bin/env bash
# The Firebird SELECT of the benchmark table three ways, interleaved in every round (the order
# turns from round to round): Query::open() as before, the streamed open the Command page runs
# (rows readable by the window while they come; time to the first screen), and the plain
# client-API fetch into buffers that are dropped (the limit). Medians of the per-round ratios.
#   bench/run_stream.sh [ROWS] [RUNS] [DB]
#   defaults: 1000000 rows, 5 runs, the embedded file $VELMOR_BENCH_DIR/open_select.fdb; DB may
#   name the same file through the server (127.0.0.1:/path); the login is that of
#   tools/test-env.sh (VELMOR_FB_USER, VELMOR_FB_PASSWORD), and the file is made readable and
#   writable for the server's own user.
#   VELMOR_BENCH_BUILD=dir uses an existing build instead of building build-bench in Release.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/test-env.sh
rows=${1:-1000000}
runs=${2:-5}
work=${VELMOR_BENCH_DIR:-/tmp/velmor-bench}
mkdir -p "$work"
. bench/common.sh
use_bench_build bench_open_select
bin=$build/bench/bench_open_select
file="$work/open_select.fdb"
if [ ! -f "$file.rows" ] || [ "$(cat "$file.rows")" != "$rows" ]; then
    "$bin" prepare "$file" "$rows"
    echo "$rows" > "$file.rows"
fi
db=${3:-$file}
[ "$db" = "$file" ] || chmod a+rw "$file"
field() { grep -ow "$1=[0-9.]*" | cut -d= -f2; }

out=$work/stream-rounds.txt
: > "$out"
for round in $(seq 1 "$runs"); do
    case $((round % 3)) in
    1) order="open stream plain" ;;
    2) order="stream plain open" ;;
    *) order="plain open stream" ;;
    esac
    declare -A secs=()
    first=
    for mode in $order; do
        line=$("$bin" "$mode" "$db")
        secs[$mode]=$(echo "$line" | field seconds)
        [ "$mode" = stream ] && first=$(echo "$line" | field first_screen_ms)
    done
    echo "round $round ($order): open ${secs[open]}s, stream ${secs[stream]}s (first screen ${first} ms), plain ${secs[plain]}s"
    echo "${secs[open]} ${secs[stream]} ${secs[plain]} $first" >> "$out"
done
echo
echo "SELECT * of $rows rows from $db, medians of $runs interleaved rounds:"
echo "  open $(awk '{print $1}' "$out" | median)s, stream $(awk '{print $2}' "$out" | median)s," \
     "plain $(awk '{print $3}' "$out" | median)s; first screen $(awk '{print $4}' "$out" | median) ms"
echo "  stream / open $(awk '{printf "%.3f\n", $2 / $1}' "$out" | median)×;" \
     "open / plain $(awk '{printf "%.2f\n", $1 / $3}' "$out" | median)×;" \
     "stream / plain $(awk '{printf "%.2f\n", $2 / $3}' "$out" | median)×"
echo "  rows/s: open $(awk -v n="$rows" '{printf "%.0f\n", n / $1}' "$out" | median)," \
     "stream $(awk -v n="$rows" '{printf "%.0f\n", n / $2}' "$out" | median)," \
     "plain $(awk -v n="$rows" '{printf "%.0f\n", n / $3}' "$out" | median)"
