#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) in build-fuzz/, writes their
# seeds (tables our own writer makes) and runs each target (or the ones named) for SECONDS
# (default 60).
#   tools/fuzz.sh [SECONDS] [TARGET...]
# A finding stops the run with a non-zero exit; the input that caused it is kept in
# build-fuzz/artifacts/<target>/. The corpora grow in build-fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
only=("$@")
build=build-fuzz

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMOR_FUZZ=ON -DVELMOR_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target velmor_fuzzers

corpus="$build/corpus"
mkdir -p "$corpus"
# pxlib keeps what the memo seed's blob file needed until the process ends.
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/velmor_fuzz_seeds" "$corpus"
# The cutter's seeds: a first byte of options (bit 0 the mysql dialect), then a script.
mkdir -p "$corpus/fuzz_statementcut"
printf '\000SET SQL DIALECT 3;\nSET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN IF (1=1) THEN BEGIN END END^\nSET TERM ; ^\nINSERT INTO T VALUES (1, \047a;\n/* x */\047) /* c */; -- d\nEXECUTE BLOCK AS BEGIN END;\nALTER TRIGGER X ACTIVE;\n' \
    > "$corpus/fuzz_statementcut/isql.seed"
printf '\001DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;\n# c\nSELECT `a;b`, "x\\"y;" FROM t; /*!50003 SET @a=1 */;\nUSE db;\n' \
    > "$corpus/fuzz_statementcut/mysql.seed"
# The definition reader's seed: a structure script's kinds of statement.
mkdir -p "$corpus/fuzz_definition"
printf 'CREATE DOMAIN D AS VARCHAR(10) NOT NULL;\nCREATE TABLE "a b"\n(\nID INTEGER NOT NULL,\nCONSTRAINT K FOREIGN KEY (ID) REFERENCES P (ID) ON DELETE SET NULL\n);\nALTER TABLE T ADD FOREIGN KEY (A,B) REFERENCES "P q" (X,Y)\n ON UPDATE CASCADE;\nCREATE UNIQUE DESCENDING INDEX I ON T COMPUTED BY (UPPER(N));\n' \
    > "$corpus/fuzz_definition/structure.seed"

status=0
for target in "$build"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    if [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" $name "* ]]; then
        continue
    fi
    mkdir -p "$corpus/$name" "$build/artifacts/$name"
    echo "== $name for $seconds s"
    # -timeout: an input that takes longer is a hang; -rss_limit_mb: one that eats memory.
    if ! "$target" "$corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$name/" -print_final_stats=1 2>"$build/$name.log"; then
        tail -n 60 "$build/$name.log"
        echo "$name: FINDING (see $build/artifacts/$name/ and $build/$name.log)" >&2
        status=1
    else
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$name.log" || true
    fi
done
exit $status
