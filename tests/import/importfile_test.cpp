// The import from real workbook files: written by libxlsxwriter in the test, or as .xls by the
// program's own export, read by the worksheet reader, into real Firebird tables.
#include "engine/query.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "import/importrun.h"
#include "import/sheetopen.h"
#include "output/export.h"
#include "qtprint.h"
#include "queryrows.h"
#include "sheetrows.h"
#include "workbookfixtures.h"

#include <algorithm>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// Writes the test workbook; headerCase changes the first header's letter case.
void writeBook(const QString& path, bool wrongHeaders) {
    // ASSERT_ macros here return from this helper only, so after a failed write the calling test
    // still goes on to its import and fails there as well.
    lxw_workbook* book = workbook_new(path.toLocal8Bit().constData());
    ASSERT_NE(book, nullptr);
    // The empty sheet comes first on purpose: a run that took the first sheet instead of looking
    // for Munka1 by name would find no rows.
    workbook_add_worksheet(book, "Elso");
    lxw_worksheet* s = workbook_add_worksheet(book, "Munka1");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy.mm.dd");
    lxw_format* grouped = workbook_add_format(book);
    format_set_num_format(grouped, "#,##0");
    // With wrongHeaders only columns A and D change: "kód" differs from the defined "Kód" in
    // letter case alone, "Nap" is a different word. The blanks around " Név " must pass in both
    // variants, and "Db" stands over a column whose definition has no header.
    const char* headers[] = {wrongHeaders ? "kód" : "Kód",   " Név ", "Ár",
                             wrongHeaders ? "Nap" : "Dátum", "Város", "Db"};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(s, 0, c, headers[c], nullptr);
    // libxlsxwriter counts rows from 0 while the import lists count from 1, so index 1 here is row
    // 2 there. The key is a number shown as 1,011 by its format; it must arrive as 1011, without
    // the separator.
    worksheet_write_number(s, 1, 0, 1011, grouped);
    // The blank at the end must be gone in the lists and in the table.
    worksheet_write_string(s, 1, 1, "Árvíztűrő tükörfúrógép ", nullptr);
    worksheet_write_number(s, 1, 2, 12.35, nullptr);
    lxw_datetime leap = {2024, 2, 29, 0, 0, 0};
    worksheet_write_datetime(s, 1, 3, &leap, date);
    worksheet_write_string(s, 1, 4, "BP", nullptr);
    worksheet_write_number(s, 1, 5, 3, nullptr);
    // Row 3 stays blank.
    worksheet_write_string(s, 3, 0, "A2", nullptr);
    worksheet_write_string(s, 3, 1, "Alma", nullptr);
    // A0 is already in CIKK from SetUp, so this row must become an update; the other accepted rows
    // are inserts.
    worksheet_write_string(s, 4, 0, "A0", nullptr);
    worksheet_write_string(s, 4, 1, "Új név", nullptr);
    worksheet_write_number(s, 4, 2, 0.1, nullptr);
    // The apostrophe has to survive the lookup in VAROS, the list and the stored value.
    worksheet_write_string(s, 4, 4, "O'B", nullptr);
    // Key A2 was used at index 3 already, which makes this the repeated key that is refused.
    worksheet_write_string(s, 5, 0, "A2", nullptr);
    worksheet_write_string(s, 5, 1, "Alma 2", nullptr);
    // As a General number this would show as 1.23457E+11. The error list has to give all its
    // digits, so the value must come from the number and not from the shown text.
    worksheet_write_number(s, 5, 2, 123456789012.34, nullptr);
    worksheet_write_string(s, 6, 0, "A5", nullptr);
    worksheet_write_string(s, 6, 1, "Körte", nullptr);
    worksheet_write_number(s, 6, 2, 5, nullptr);
    // XX is not in VAROS, so this row is refused by the check against that table although its key
    // is new.
    worksheet_write_string(s, 6, 4, "XX", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Gives each test a fresh database with the definition, log, lookup and target tables, and an open
// connection to it. The bool parameter is meant for params.UseTempTable; SetUp does not set it, so
// each test copies GetParam() into params itself, along with the file name, before it calls run().
class ImportFile : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // CIKK starts with the single row A0, so one import can show an insert and an update, and
        // a run that must change nothing can be checked against a known row.
        db.exec({QStringLiteral(
                     "CREATE TABLE BEOVEZ (MODUL VARCHAR(20), TABLANEV VARCHAR(31), TABLAMEZO VARCHAR(20), "
                     "XLSOSZLOP VARCHAR(2), XLSROVATFEJ VARCHAR(30), TAROLHATO VARCHAR(1), "
                     "TORZSTABLA VARCHAR(20), TORZSMEZO VARCHAR(20))"),
                 QStringLiteral(
                     "CREATE TABLE BEOLOG (FILENEV VARCHAR(1024), MIKOR VARCHAR(19), TABLANEV VARCHAR(31), "
                     "STATUS VARCHAR(1), TOROLMIKOR VARCHAR(19), JELLEG VARCHAR(1), JUZER VARCHAR(31))"),
                 QStringLiteral("CREATE TABLE VAROS (KOD VARCHAR(10) NOT NULL PRIMARY KEY)"),
                 QStringLiteral("INSERT INTO VAROS VALUES ('BP')"),
                 QStringLiteral("INSERT INTO VAROS VALUES ('O''B')"),
                 QStringLiteral("CREATE TABLE CIKK (KOD CHAR(4) NOT NULL PRIMARY KEY, NEV VARCHAR(40), "
                                "AR NUMERIC(15,2), DATUM DATE, VAROS VARCHAR(10), DB INTEGER)"),
                 QStringLiteral("INSERT INTO CIKK (KOD, NEV, AR) VALUES ('A0', 'Régi', 1)")});
        // Each text supplies the last six columns of a BEOVEZ row, from TABLAMEZO to TORZSMEZO.
        // Only VAROS names a table and field its values must occur in. DB has a NULL header, so
        // any heading over column F is accepted.
        const char* defs[] = {
            "'KOD', 'A', 'Kód', 'N', NULL, NULL",         "'NEV', 'B', 'Név', 'N', NULL, NULL",
            "'AR', 'C', 'Ár', 'I', NULL, NULL",           "'DATUM', 'D', 'Dátum', 'I', NULL, NULL",
            "'VAROS', 'E', 'Város', 'I', 'VAROS', 'KOD'", "'DB', 'F', NULL, 'I', NULL, NULL"};
        for (const char* d : defs)
            db.exec(
                {QStringLiteral("INSERT INTO BEOVEZ VALUES ('M', 'CIKK', %1)").arg(QString::fromUtf8(d))});
        // RunImport is given no connection as an argument, so d_alap is opened here, on the same
        // database that db fills, before a test can call run().
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams(db.params());
        tdm.d_alap.open();
        params.SqlTable = QStringLiteral("CIKK");
        params.Module = QStringLiteral("M");
        params.SheetName = QStringLiteral("Munka1");
    }
    QStringList rows(const QString& sql) { return queryRows(sql); }
    // params is read at the time of the call, so a test may change it freely up to here. The
    // opener is the default one, which means a real file is read from disk.
    ImportOutcome run() { return RunImport(params, tempTable, sink, defaultSheetOpener()); }

    // Members are destroyed in reverse order, so tdm, which holds a connection to this database,
    // goes before it. Keep db declared first.
    FbTempDb db{QStringLiteral("fixture")};
    Tdm tdm;
    FakeInteraction fake;
    QTemporaryDir dir;
    TXLSbeoparams params;
    QString tempTable;
    ListSink sink;
};

// The sheet has five data rows: 2 and 4 are inserted, 5 is updated, 6 and 7 are refused. The lists
// must read the same with and without a temporary table; only the state of CIKK and BEOLOG
// afterwards differs.
TEST_P(ImportFile, anXlsxWorkbookArrivesWithTypedValuesAndItsRefusedRowListed) {
    params.UseTempTable = GetParam();
    params.FileName = dir.filePath(QStringLiteral("konyv.xlsx"));
    writeBook(params.FileName, false);
    const ImportOutcome outcome = run();
    EXPECT_EQ(outcome.result, ImportResult::RowErrors) << outcome.message.toStdString();
    // Both lists start with a title and a column line and end with an empty string. The first
    // field is the row number in the sheet, so the blank row 3 leaves a gap between 2 and 4 and
    // does not shift the later numbers.
    EXPECT_EQ(sink.done,
              (QStringList{QStringLiteral("Beolvasás:CIKK M  Munka1"),
                           QStringLiteral("ROW;METHOD;KOD;NEV;AR;DATUM;VAROS;DB"),
                           QStringLiteral("2;INSERT;1011;Árvíztűrő tükörfúrógép;12.35;2024.02.29;BP;3;"),
                           QStringLiteral("4;INSERT;A2;Alma;;;;;"),
                           QStringLiteral("5;UPDATE;A0;Új név;0.1;;O'B;;"), QString()}));
    // Row 6 repeats the key of row 4: refused with both rows named, the first one stays.
    EXPECT_EQ(sink.errors,
              (QStringList{
                  QStringLiteral("Beolvasás:CIKK M  Munka1"), QStringLiteral("ROW;KOD;NEV;AR;DATUM;VAROS;DB"),
                  QStringLiteral("6;ERROR;A2;Alma 2;123456789012.34;;;;KOD ismétlődő kulcs, már a 4. "
                                 "sorban szerepelt;"),
                  QStringLiteral("7;ERROR;A5;Körte;5;;VAROS nincs a törzsben;"), QString()}));
    // The repeated key and the unknown VAROS value each count once.
    EXPECT_EQ(outcome.errorRows, 2);
    const QStringList table =
        rows(QStringLiteral("SELECT KOD, NEV, AR, DATUM, VAROS, DB FROM CIKK ORDER BY KOD"));
    const QStringList logged = rows(QStringLiteral("SELECT FILENEV, STATUS, JELLEG FROM BEOLOG"));
    if (GetParam()) {
        // A refused row keeps every row of a temporary-table run out of the target.
        EXPECT_EQ(table, QStringList{QStringLiteral("A0|Régi|1|<null>|<null>|<null>")});
        EXPECT_TRUE(logged.isEmpty());
    } else {
        // A run straight into the table keeps its accepted rows in spite of the two refusals. A0
        // goes from Régi and 1 to Új név and 0.1, and cells left blank in the sheet become NULL.
        EXPECT_EQ(table, (QStringList{QStringLiteral("1011|Árvíztűrő tükörfúrógép|12.35|2024.02.29|BP|3"),
                                      QStringLiteral("A0|Új név|0.1|<null>|O'B|<null>"),
                                      QStringLiteral("A2|Alma|<null>|<null>|<null>|<null>")}));
        // One log row is written although rows were refused, and it holds the full path of the
        // workbook.
        EXPECT_EQ(logged, QStringList{params.FileName + QStringLiteral("|B|N")});
    }
}

// Bool() yields false and true, so each TEST_P of this fixture runs twice. This covers the tests
// further down too, because GoogleTest combines tests and instantiations only when it registers
// them.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutTempTable, ImportFile, ::testing::Bool());

TEST_P(ImportFile, headerMismatchesInTheFileStopTheRunBeforeAnyRow) {
    params.UseTempTable = GetParam();
    params.FileName = dir.filePath(QStringLiteral("rossz.xlsx"));
    writeBook(params.FileName, true);
    EXPECT_EQ(run().result, ImportResult::Failed);
    // mid(1) drops the title line. Both mismatches are expected, so the check has to go through
    // all the headers before it stops; the two lines also show that letter case counts while the
    // blanks around " Név " do not.
    EXPECT_EQ(
        sink.errors.mid(1),
        (QStringList{QStringLiteral("Szerkezeti hiba :A oszlop elvárt fejléce :Kód, helyette  kód van"),
                     QStringLiteral("Szerkezeti hiba :D oszlop elvárt fejléce :Dátum, helyette  Nap van")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT KOD FROM CIKK")), QStringList{QStringLiteral("A0")});
}

// The same rows from a legacy .xls, written by the program's own export from a table.
TEST_P(ImportFile, anXlsWorkbookArrivesTheSameWay) {
    params.UseTempTable = GetParam();
    // LAP holds the good rows of the .xlsx test without its repeated key and unknown VAROS value.
    // SOR only fixes the row order and is not exported. The headers are set to NULL in BEOVEZ, so
    // the heading row of the exported sheet is not compared.
    db.exec(
        {QStringLiteral("CREATE TABLE LAP (SOR INTEGER, KOD VARCHAR(10), NEV VARCHAR(40), AR NUMERIC(15,2), "
                        "DATUM DATE, VAROS VARCHAR(10), DB INTEGER)"),
         QStringLiteral(
             "INSERT INTO LAP VALUES (1, '1011', 'Árvíztűrő tükörfúrógép ', 12.35, '2024-02-29', 'BP', 3)"),
         QStringLiteral("INSERT INTO LAP VALUES (2, 'A2', 'Alma', NULL, NULL, NULL, NULL)"),
         QStringLiteral("INSERT INTO LAP VALUES (3, 'A0', 'Új név', 0.1, NULL, 'O''B', NULL)"),
         QStringLiteral("UPDATE BEOVEZ SET XLSROVATFEJ = NULL")});
    Query q(QStringLiteral("lap"));
    // The column order matters: the definitions bind KOD to column A, NEV to B and so on up to DB
    // in F.
    q.setSql(QStringLiteral("SELECT KOD, NEV, AR, DATUM, VAROS, DB FROM LAP ORDER BY SOR"));
    q.open();
    params.FileName = dir.filePath(QStringLiteral("regi.xls"));
    // No sheet name is given this time; the run has to settle on the workbook's one sheet by
    // itself.
    params.SheetName.clear();
    ASSERT_EQ(ExportToExcel({&q}, {QStringLiteral("Munka1")}, params.FileName, nullptr), params.FileName);
    const ImportOutcome outcome = run();
    // With no refused row the result is Done, so a temporary-table run also reaches CIKK. That is
    // why the checks below do not branch on GetParam().
    EXPECT_EQ(outcome.result, ImportResult::Done) << outcome.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT KOD, NEV, AR, DATUM, VAROS, DB FROM CIKK ORDER BY KOD")),
              (QStringList{QStringLiteral("1011|Árvíztűrő tükörfúrógép|12.35|2024.02.29|BP|3"),
                           QStringLiteral("A0|Új név|0.1|<null>|O'B|<null>"),
                           QStringLiteral("A2|Alma|<null>|<null>|<null>|<null>")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM BEOLOG")), QStringList{QStringLiteral("1")});
}

// Formula cells of an .xls (saved by LibreOffice) arrive with the results the workbook keeps.
TEST_P(ImportFile, formulaCellsOfAnXlsArriveWithTheirResults) {
    params.UseTempTable = GetParam();
    QString why;
    params.FileName = writeFormulaWorkbook(dir.path(), QStringLiteral("xls"), &why);
    // An empty path means that the workbook could not be made here, with the cause in why; the
    // test is then skipped and does not fail.
    if (params.FileName.isEmpty())
        GTEST_SKIP() << why.toStdString();
    params.SheetName = QStringLiteral("Adat");
    // The formula workbook has other columns, so the definitions are replaced: the key stays in A,
    // while text, number and date come from E, D and H.
    db.exec(
        {QStringLiteral("DELETE FROM BEOVEZ"),
         QStringLiteral("INSERT INTO BEOVEZ VALUES ('M', 'CIKK', 'KOD', 'A', 'Kód', 'N', NULL, NULL)"),
         QStringLiteral("INSERT INTO BEOVEZ VALUES ('M', 'CIKK', 'NEV', 'E', 'Szöveg', 'I', NULL, NULL)"),
         QStringLiteral("INSERT INTO BEOVEZ VALUES ('M', 'CIKK', 'AR', 'D', 'Dupla', 'I', NULL, NULL)"),
         QStringLiteral("INSERT INTO BEOVEZ VALUES ('M', 'CIKK', 'DATUM', 'H', 'Nap', 'I', NULL, NULL)")});
    const ImportOutcome outcome = run();
    // Row 4 holds a formula but no key: refused as such, the two others arrive.
    EXPECT_EQ(outcome.errorRows, 1);
    // The definitions come in the order the database keeps them, and so do a row's values.
    const auto fieldsOf = [](const QString& line) {
        // SkipEmptyParts drops the empty part after the closing semicolon. The sort starts behind
        // the row number and the method, so in "2;INSERT;F1;…" those two keep their places and
        // only the four values are ordered. A line needs at least two fields for this.
        QStringList f = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        std::sort(f.begin() + 2, f.end());
        return f;
    };
    // Index 0 is the title and 1 the column line, so the first refused row is at 2.
    EXPECT_TRUE(sink.errors.at(2).startsWith(QStringLiteral("4;ERROR;"))) << sink.errors.at(2).toStdString();
    EXPECT_TRUE(sink.errors.at(2).endsWith(QStringLiteral("KOD üres;"))) << sink.errors.at(2).toStdString();
    // The refused row keeps a temporary-table run out of CIKK, so the stored values can be checked
    // only in a direct run.
    if (!GetParam()) {
        EXPECT_EQ(
            rows(QStringLiteral("SELECT KOD, NEV, AR, DATUM FROM CIKK ORDER BY KOD")),
            (QStringList{QStringLiteral("A0|Régi|1|<null>"), QStringLiteral("F1|árvíz tükör|20|2024.02.29"),
                         QStringLiteral("F2|KÖRTE|5.25|2024.01.31")}));
    }
    EXPECT_EQ(fieldsOf(sink.done.at(2)), fieldsOf(QStringLiteral("2;INSERT;F1;árvíz tükör;20;2024.02.29;")));
}

// A sheet that breaks off half-way (the file is damaged there) ends the run with the table as
// it was, with and without a temporary table, and the outcome says how many rows were undone.
TEST_P(ImportFile, aSheetCutHalfWayLeavesTheTableAsItWas) {
    params.UseTempTable = GetParam();
    params.FileName = dir.filePath(QStringLiteral("csonka.xlsx"));
    // The sheet below has a heading in A1 only, so a header check would end the run before the
    // broken place is reached.
    db.exec({QStringLiteral("UPDATE BEOVEZ SET XLSROVATFEJ = NULL")});
    QByteArray sheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Kód</t></is></c></row>)";
    // The first arg() fills every %1 with the row number, the second fills %2 with the key. Row 2
    // gets key 1002; near the cut the keys are about 5500, so those that are read still have the
    // four characters that KOD can hold.
    for (int r = 2; r <= 9001; ++r)
        sheet +=
            QStringLiteral(
                R"(<row r="%1"><c r="A%1"><v>%2</v></c><c r="B%1" t="inlineStr"><is><t>Sor %1</t></is></c></row>)")
                .arg(r)
                .arg(r + 1000)
                .toUtf8();
    sheet.truncate(sheet.size() / 2); // in the middle of a row, about row 4,500
    // The zip container is whole and only the sheet inside it breaks off. Opening therefore
    // succeeds and the error comes in the middle of the rows, after thousands have been processed.
    writeZip(
        params.FileName,
        {{QStringLiteral("xl/workbook.xml"),
          R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
          R"(<sheets><sheet name="Munka1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
          R"(</Relationships>)"},
         {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
    const ImportOutcome outcome = run();
    EXPECT_EQ(outcome.result, ImportResult::Failed);
    // Rows that were undone must not appear as inserted or updated; they are counted in heldBack
    // alone.
    EXPECT_EQ(outcome.inserted + outcome.updated, 0);
    // The bounds leave room for where exactly the cut falls: half of the bytes lies somewhere near
    // the middle of 9000 rows.
    EXPECT_GT(outcome.heldBack, 4000);
    EXPECT_LT(outcome.heldBack, 5000);
    EXPECT_EQ(rows(QStringLiteral("SELECT KOD, NEV FROM CIKK")), QStringList{QStringLiteral("A0|Régi")});
    EXPECT_EQ(sink.errors.last(), QStringLiteral("A tábla változatlan maradt: a hiba előtt feldolgozott %1 "
                                                 "sor nem került be.")
                                      .arg(outcome.heldBack));
    // A run that failed part-way leaves no log row either, in both modes.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM BEOLOG")), QStringList{QStringLiteral("0")});
}

} // namespace
