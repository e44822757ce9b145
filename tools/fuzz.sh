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
# The tests stay configured as tools/sanitize.sh left them (only the fuzzers are built here).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMOR_FUZZ=ON "${launcher[@]}" >/dev/null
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
# The config files: an alias file and a settings file as the program writes them.
mkdir -p "$corpus/fuzz_config" "$corpus/fuzz_textfile" "$corpus/fuzz_definition" "$corpus/fuzz_importdefs"
printf '# aliases\n[DEMO]\nDRIVER=INTRBASE\nSERVER NAME=/home/u/demo.fdb\nUSER NAME=SYSDBA\n\n[shop]\nDRIVER=MYSQL\nSERVER NAME=127.0.0.1\nPORT=3306\n' \
    > "$corpus/fuzz_config/aliases.seed"
printf 'ib_default_password=plumcider\ndebugSqlDir=\ntextEncoding=UTF-8\n' > "$corpus/fuzz_config/settings.seed"
# The text files: an options byte (encoding, mark, UTF-8 text), then Hungarian text.
printf '\020\303\201rv\303\255zt\305\261r\305\221 t\303\274k\303\266rf\303\272r\303\263g\303\251p\r\nm\303\241sodik\n' \
    > "$corpus/fuzz_textfile/cp1250.seed"
printf '\032\303\201rv\303\255zt\305\261r\305\221\n\357\273\277x\n' > "$corpus/fuzz_textfile/utf8bom.seed"
# The structure check's definitions: a structure script's lines.
printf 'CREATE DOMAIN D_NEV AS VARCHAR(30) CHARACTER SET UTF8;\nCREATE TABLE "Vevo" (ID INTEGER NOT NULL, NEV D_NEV, /* c */\n  OSSZEG NUMERIC(12,2));\nALTER TABLE VEVO ADD CONSTRAINT PK_VEVO PRIMARY KEY (ID);\nALTER TABLE T ADD FOREIGN KEY (V) REFERENCES VEVO (ID);\nCREATE UNIQUE DESCENDING INDEX IX ON VEVO COMPUTED BY (UPPER(NEV));\nDROP INDEX IX;\nCREATE INDEX IX ON VEVO (NEV);\n' \
    > "$corpus/fuzz_definition/structure.seed"
# The import's names: the key count, then target, temporary table and fields, NUL between them.
printf '\002VEVO\000TMP_VEVO\000KOD\000nev 2\000"x"\000select' > "$corpus/fuzz_importdefs/names.seed"
# Foreign keys in every form the check reads.
printf 'CREATE DOMAIN D AS VARCHAR(10) NOT NULL;\nCREATE TABLE "a b"\n(\nID INTEGER NOT NULL,\nCONSTRAINT K FOREIGN KEY (ID) REFERENCES P (ID) ON DELETE SET NULL\n);\nALTER TABLE T ADD FOREIGN KEY (A,B) REFERENCES "P q" (X,Y)\n ON UPDATE CASCADE;\nCREATE UNIQUE DESCENDING INDEX I ON T COMPUTED BY (UPPER(N));\n' \
    > "$corpus/fuzz_definition/keys.seed"

# An .xls with formula cells (numbers, texts, booleans, errors, a date), saved by LibreOffice
# when it is there: the cached results the reader takes from FORMULA and STRING records.
if command -v soffice >/dev/null; then
    seeddir=$(mktemp -d)
    cat > "$seeddir/formulas.fods" <<'FODS'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles><number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style><style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/></office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="F">
<table:table-row><table:table-cell office:value-type="float" office:value="2.5"/><table:table-cell table:formula="of:=[.A1]*2"/><table:table-cell table:formula="of:=REPT(&quot;Árvíz&quot;;2)"/><table:table-cell table:formula="of:=[.A1]&gt;1"/><table:table-cell table:formula="of:=1/0"/><table:table-cell table:style-name="ce1" table:formula="of:=DATE(2024;2;29)"/></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
FODS
    soffice "-env:UserInstallation=file://$seeddir/profile" --headless --convert-to xls --outdir "$seeddir" \
        "$seeddir/formulas.fods" >/dev/null 2>&1 && cp "$seeddir/formulas.xls" "$corpus/fuzz_xls/libreoffice-formulas" || true
    rm -rf "$seeddir"
fi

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
