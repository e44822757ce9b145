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

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// Writes the test workbook; headerCase changes the first header's letter case.
void writeBook(const QString& path, bool wrongHeaders) {
    lxw_workbook* book = workbook_new(path.toLocal8Bit().constData());
    ASSERT_NE(book, nullptr);
    workbook_add_worksheet(book, "Elso");
    lxw_worksheet* s = workbook_add_worksheet(book, "Munka1");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy.mm.dd");
    lxw_format* grouped = workbook_add_format(book);
    format_set_num_format(grouped, "#,##0");
    const char* headers[] = {wrongHeaders ? "kód" : "Kód",   " Név ", "Ár",
                             wrongHeaders ? "Nap" : "Dátum", "Város", "Db"};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(s, 0, c, headers[c], nullptr);
    worksheet_write_number(s, 1, 0, 1011, grouped);
    worksheet_write_string(s, 1, 1, "Árvíztűrő tükörfúrógép ", nullptr);
    worksheet_write_number(s, 1, 2, 12.35, nullptr);
    lxw_datetime leap = {2024, 2, 29, 0, 0, 0};
    worksheet_write_datetime(s, 1, 3, &leap, date);
    worksheet_write_string(s, 1, 4, "BP", nullptr);
    worksheet_write_number(s, 1, 5, 3, nullptr);
    // Row 3 stays blank.
    worksheet_write_string(s, 3, 0, "A2", nullptr);
    worksheet_write_string(s, 3, 1, "Alma", nullptr);
    worksheet_write_string(s, 4, 0, "A0", nullptr);
    worksheet_write_string(s, 4, 1, "Új név", nullptr);
    worksheet_write_number(s, 4, 2, 0.1, nullptr);
    worksheet_write_string(s, 4, 4, "O'B", nullptr);
    worksheet_write_string(s, 5, 0, "A2", nullptr);
    worksheet_write_string(s, 5, 1, "Alma 2", nullptr);
    worksheet_write_number(s, 5, 2, 123456789012.34, nullptr);
    worksheet_write_string(s, 6, 0, "A5", nullptr);
    worksheet_write_string(s, 6, 1, "Körte", nullptr);
    worksheet_write_number(s, 6, 2, 5, nullptr);
    worksheet_write_string(s, 6, 4, "XX", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

class ImportFile : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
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
        const char* defs[] = {
            "'KOD', 'A', 'Kód', 'N', NULL, NULL",         "'NEV', 'B', 'Név', 'N', NULL, NULL",
            "'AR', 'C', 'Ár', 'I', NULL, NULL",           "'DATUM', 'D', 'Dátum', 'I', NULL, NULL",
            "'VAROS', 'E', 'Város', 'I', 'VAROS', 'KOD'", "'DB', 'F', NULL, 'I', NULL, NULL"};
        for (const char* d : defs)
            db.exec(
                {QStringLiteral("INSERT INTO BEOVEZ VALUES ('M', 'CIKK', %1)").arg(QString::fromUtf8(d))});
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams(db.params());
        tdm.d_alap.open();
        params.SqlTable = QStringLiteral("CIKK");
        params.Module = QStringLiteral("M");
        params.SheetName = QStringLiteral("Munka1");
    }
    QStringList rows(const QString& sql) { return queryRows(sql); }
    ImportOutcome run() { return RunImport(params, tempTable, sink, defaultSheetOpener()); }

    FbTempDb db{QStringLiteral("fixture")};
    Tdm tdm;
    FakeInteraction fake;
    QTemporaryDir dir;
    TXLSbeoparams params;
    QString tempTable;
    ListSink sink;
};

TEST_P(ImportFile, anXlsxWorkbookArrivesWithTypedValuesAndItsRefusedRowListed) {
    params.UseTempTable = GetParam();
    params.FileName = dir.filePath(QStringLiteral("konyv.xlsx"));
    writeBook(params.FileName, false);
    const ImportOutcome outcome = run();
    EXPECT_EQ(outcome.result, ImportResult::RowErrors) << outcome.message.toStdString();
    EXPECT_EQ(
        sink.done,
        (QStringList{QStringLiteral("Beolvasás:CIKK M  Munka1"),
                     QStringLiteral("ROW;METHOD;KOD;NEV;AR;DATUM;VAROS;DB"),
                     QStringLiteral("2;INSERT;1011;Árvíztűrő tükörfúrógép;12.35;2024.02.29;BP;3;"),
                     QStringLiteral("4;INSERT;A2;Alma;;;;;"), QStringLiteral("5;UPDATE;A0;Új név;0.1;;O'B;;"),
                     QStringLiteral("6;UPDATE;A2;Alma 2;123456789012.34;;;;"), QString()}));
    EXPECT_EQ(sink.errors,
              (QStringList{QStringLiteral("Beolvasás:CIKK M  Munka1"),
                           QStringLiteral("ROW;KOD;NEV;AR;DATUM;VAROS;DB"),
                           QStringLiteral("7;ERROR;A5;Körte;5;;VAROS nincs a törzsben;"), QString()}));
    const QStringList table =
        rows(QStringLiteral("SELECT KOD, NEV, AR, DATUM, VAROS, DB FROM CIKK ORDER BY KOD"));
    const QStringList logged = rows(QStringLiteral("SELECT FILENEV, STATUS, JELLEG FROM BEOLOG"));
    if (GetParam()) {
        // A refused row keeps every row of a temporary-table run out of the target.
        EXPECT_EQ(table, QStringList{QStringLiteral("A0|Régi|1|<null>|<null>|<null>")});
        EXPECT_TRUE(logged.isEmpty());
    } else {
        EXPECT_EQ(table, (QStringList{QStringLiteral("1011|Árvíztűrő tükörfúrógép|12.35|2024.02.29|BP|3"),
                                      QStringLiteral("A0|Új név|0.1|<null>|O'B|<null>"),
                                      QStringLiteral("A2|Alma 2|123456789012.34|<null>|<null>|<null>")}));
        EXPECT_EQ(logged, QStringList{params.FileName + QStringLiteral("|B|N")});
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTempTable, ImportFile, ::testing::Bool());

TEST_P(ImportFile, headerMismatchesInTheFileStopTheRunBeforeAnyRow) {
    params.UseTempTable = GetParam();
    params.FileName = dir.filePath(QStringLiteral("rossz.xlsx"));
    writeBook(params.FileName, true);
    EXPECT_EQ(run().result, ImportResult::Failed);
    EXPECT_EQ(
        sink.errors.mid(1),
        (QStringList{QStringLiteral("Szerkezeti hiba :A oszlop elvárt fejléce :Kód, helyette  kód van"),
                     QStringLiteral("Szerkezeti hiba :D oszlop elvárt fejléce :Dátum, helyette  Nap van")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT KOD FROM CIKK")), QStringList{QStringLiteral("A0")});
}

// The same rows from a legacy .xls, written by the program's own export from a table.
TEST_P(ImportFile, anXlsWorkbookArrivesTheSameWay) {
    params.UseTempTable = GetParam();
    db.exec(
        {QStringLiteral("CREATE TABLE LAP (SOR INTEGER, KOD VARCHAR(10), NEV VARCHAR(40), AR NUMERIC(15,2), "
                        "DATUM DATE, VAROS VARCHAR(10), DB INTEGER)"),
         QStringLiteral(
             "INSERT INTO LAP VALUES (1, '1011', 'Árvíztűrő tükörfúrógép ', 12.35, '2024-02-29', 'BP', 3)"),
         QStringLiteral("INSERT INTO LAP VALUES (2, 'A2', 'Alma', NULL, NULL, NULL, NULL)"),
         QStringLiteral("INSERT INTO LAP VALUES (3, 'A0', 'Új név', 0.1, NULL, 'O''B', NULL)"),
         QStringLiteral("UPDATE BEOVEZ SET XLSROVATFEJ = NULL")});
    Query q(QStringLiteral("lap"));
    q.setSql(QStringLiteral("SELECT KOD, NEV, AR, DATUM, VAROS, DB FROM LAP ORDER BY SOR"));
    q.open();
    params.FileName = dir.filePath(QStringLiteral("regi.xls"));
    params.SheetName.clear();
    ASSERT_EQ(ExportToExcel({&q}, {QStringLiteral("Munka1")}, params.FileName, nullptr), params.FileName);
    const ImportOutcome outcome = run();
    EXPECT_EQ(outcome.result, ImportResult::Done) << outcome.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT KOD, NEV, AR, DATUM, VAROS, DB FROM CIKK ORDER BY KOD")),
              (QStringList{QStringLiteral("1011|Árvíztűrő tükörfúrógép|12.35|2024.02.29|BP|3"),
                           QStringLiteral("A0|Új név|0.1|<null>|O'B|<null>"),
                           QStringLiteral("A2|Alma|<null>|<null>|<null>|<null>")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM BEOLOG")), QStringList{QStringLiteral("1")});
}

} // namespace
