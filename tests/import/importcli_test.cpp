// velmor-cli import as a process on the demo database and its sample workbook.
#include "app/demodatabase.h"
#include "engine/query.h"
#include "engine/session.h"
#include "import/sampleworkbook.h"
#include "qtprint.h"
#include "workbookfixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Result of one finished run. An exitCode of -1 marks a crash and so stays distinct from the codes
// 1, 2 and 3 that the tests expect.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets its own fixture object, and with it a fresh demo database and workbook in a
// temporary directory. A test runs the program through cli() and then reads the database directly
// through rows(), so it checks what was stored and not just what was printed.
class ImportCli : public ::testing::Test {
protected:
    void SetUp() override {
        demo = dir.filePath(QStringLiteral("demo.fdb"));
        DemoDatabase::create(demo);
        book = dir.filePath(QStringLiteral("minta.xlsx"));
        SampleWorkbook::write(book);
    }
    CliRun cli(const QStringList& args) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Both directories point into the temporary one, so the user's own settings neither
        // influence the run nor get changed by it.
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        e.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        // The command line program's own texts are English first: these tests read the run in English.
        e.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(VELMOR_CLI_PATH), args);
        // Waits up to two minutes. This is an EXPECT because ASSERT macros need a function
        // returning void; after a timeout the QProcess destructor kills the child.
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Returns one text per record, with the fields joined by |. NULL becomes <null>, so it cannot
    // be confused with an empty string. cli() has already waited for its process, so the query
    // sees the finished state.
    QStringList rows(const QString& sql) {
        Connection c(QStringLiteral("check"));
        c.setDriverName(QStringLiteral("INTRBASE"));
        c.setParams({QStringLiteral("SERVER NAME=") + demo, QStringLiteral("USER NAME=SYSDBA")});
        // The query below refers to the connection by the name "check", so it has to be registered
        // first.
        Session::instance().registerConnection(&c);
        c.open();
        QStringList out;
        {
            // The inner block destroys the query before the connection is closed.
            Query q(QStringLiteral("q"), QStringLiteral("check"));
            q.setTrimFixedChar(true);
            q.setSql(sql);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                QStringList parts;
                for (int i = 0; i < q.fieldCount(); ++i)
                    parts << (q.field(i)->isNull() ? QStringLiteral("<null>") : q.field(i)->asString());
                out << parts.join(QLatin1Char('|'));
            }
        }
        c.close();
        return out;
    }

    // Removes the directory with all its files when the fixture is destroyed.
    QTemporaryDir dir;
    QString demo, book;
};

TEST_F(ImportCli, theSampleWorkbookImportsIntoTheDemoWithItsUnknownPostcodeRefused) {
    // Through a temporary table one refused row keeps the others out.
    CliRun r = cli({QStringLiteral("import"), demo, QStringLiteral("UGYFEL/UGYFEL"), book,
                    QStringLiteral("--temp-table")});
    // One refused row is enough for exit code 1, here and in the second run, where the other rows
    // do get in.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("5;ERROR;8;Nagy Írisz;IRSZ not in the master table;")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("nothing was copied"))) << r.err.toStdString();
    // The customer count is still 5, which the second run depends on: had this one copied its
    // rows, 6, 7 and 9 would be updates instead of inserts. STARTING WITH takes the underscore in
    // TMP_ literally, where LIKE would treat it as a wildcard.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM UGYFEL")), QStringList{QStringLiteral("5")});
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_'")),
              QStringList{QStringLiteral("0")});

    // With -o the row list is read from this file; the first run had none and its list was on the
    // error output.
    const QString list = dir.filePath(QStringLiteral("oke.csv"));
    r = cli({QStringLiteral("import"), demo, QStringLiteral("UGYFEL/UGYFEL"), book, QStringLiteral("--sheet"),
             QStringLiteral("Ugyfelek"), QStringLiteral("-o"), list});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The five rows add up as AZON 6, 7 and 9 inserted, 1 updated and 8 refused.
    EXPECT_TRUE(r.err.contains(QStringLiteral("3 rows inserted, 1 updated, 1 refused")))
        << r.err.toStdString();
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text searched for is pure ASCII, so the decoding of accented names does not matter here.
    const QString written = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("2;UPDATE;1;"))) << written.toStdString();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT AZON, NEV, IRSZ, SZULDAT, HITELKERET, AKTIV FROM UGYFEL WHERE AZON IN "
                            "(1, 6, 7, 9) ORDER BY AZON")),
        (QStringList{QStringLiteral("1|Kovács Árpád|1011|1975.03.14|600000|I"),
                     QStringLiteral("6|Tóth Ödön|4024|1968.09.30|250000.5|I"),
                     QStringLiteral("7|Fürge Űrhajó Zrt.|6720|<null>|1200000|I"),
                     QStringLiteral("9|Pék Péter|3525|1959.01.02|<null>|I")}));
    // Two runs were made, yet the log holds a single row.
    EXPECT_EQ(rows(QStringLiteral("SELECT TABLANEV, STATUS FROM BEOLOG")),
              QStringList{QStringLiteral("UGYFEL|B")});
}

// A sheet that breaks off after about a thousand rows: nothing of it lands, and the summary says
// the table was left as it was instead of counting the undone rows as inserted.
TEST_F(ImportCli, aSheetCutHalfWayLeavesTheTableAsItWasAndTheSummarySaysSo) {
    // Inline strings keep the sheet self-contained, with no shared string table needed in the
    // archive.
    QByteArray sheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)";
    const char* headers[] = {"Azonosító", "Név", "Irányítószám", "Cím", "Születési dátum", "Hitelkeret"};
    // The cell reference is built from the column: c = 0 gives A1 and c = 5 gives F1.
    for (int c = 0; c < 6; ++c)
        sheet += QStringLiteral(R"(<c r="%1" t="inlineStr"><is><t>%2</t></is></c>)")
                     .arg(QString(QChar(u'A' + c)) + QLatin1Char('1'), QString::fromUtf8(headers[c]))
                     .toUtf8();
    sheet += "</row>";
    // Makes 2000 rows. The first arg() replaces each %1 and the second fills %2, so row 2 gets 102
    // in A2 and "Vevő 2" in B2.
    for (int r = 2; r <= 2001; ++r)
        sheet +=
            QStringLiteral(
                R"(<row r="%1"><c r="A%1"><v>%2</v></c><c r="B%1" t="inlineStr"><is><t>Vevő %1</t></is></c></row>)")
                .arg(r)
                .arg(r + 100)
                .toUtf8();
    // The cut comes before the archive is written, so the zip is packed from the shortened text
    // and the break lies in the XML. A reader meets it after roughly a thousand good rows, once
    // there is work to undo.
    sheet.truncate(sheet.size() / 2);
    const QString cut = dir.filePath(QStringLiteral("csonka.xlsx"));
    // The parts are linked by name: r:id="rId1" in the workbook leads to the relationship of that
    // Id, whose target is relative to xl/. Changing one of them means changing its counterpart.
    writeZip(
        cut,
        {{QStringLiteral("xl/workbook.xml"),
          R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
          R"(<sheets><sheet name="Ugyfelek" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
          R"(</Relationships>)"},
         {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
    // Taken before the run, so the comparison at the end does not depend on how many customers the
    // demo contains.
    const QStringList before = rows(QStringLiteral("SELECT COUNT(*) FROM UGYFEL"));
    const CliRun r = cli({QStringLiteral("import"), demo, QStringLiteral("UGYFEL/UGYFEL"), cut});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The text stops at the opening bracket, leaving the reason that follows it unchecked.
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("0 rows inserted, 0 updated, 0 refused; the import stopped early "
                                      "and UGYFEL was left as it was (")))
        << r.err.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM UGYFEL")), before);
}

// Code 2 stands for a command line that cannot be used, and 3 for a workbook, import control entry
// or database that cannot be found. A worksheet missing from an existing workbook gives 1, like a
// run with refused rows.
TEST_F(ImportCli, badArgumentsAndMissingThingsEndWithTheirExitCodes) {
    struct Case {
        QStringList args;
        int exitCode;
        // A part of the error output, not the whole of it.
        QString message;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("import"), demo, QStringLiteral("UGYFEL"), book}, 2, QStringLiteral("MODULE/TABLE")},
        {{QStringLiteral("import"), demo, QStringLiteral("UGYFEL/UGYFEL")}, 2, QStringLiteral("usage")},
        {{QStringLiteral("import"), demo, QStringLiteral("UGYFEL/UGYFEL"),
          dir.filePath(QStringLiteral("nincs.xlsx"))},
         3,
         QStringLiteral("The file given does not exist")},
        {{QStringLiteral("import"), demo, QStringLiteral("X/UGYFEL"), book},
         3,
         QStringLiteral("Data missing from the import control: X / UGYFEL")},
        {{QStringLiteral("import"), demo, QStringLiteral("UGYFEL/UGYFEL"), book, QStringLiteral("--sheet"),
          QStringLiteral("7")},
         1,
         QStringLiteral("The file has no such worksheet: 7")},
        {{QStringLiteral("import"), dir.filePath(QStringLiteral("nincs.fdb")),
          QStringLiteral("UGYFEL/UGYFEL"), book},
         3,
         QStringLiteral("nincs.fdb")},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // Checked once after the loop because the runs share one database: none of the failed imports
    // may leave a log row.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM BEOLOG")), QStringList{QStringLiteral("0")});
}

} // namespace
