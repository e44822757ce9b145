/*
 * Runs the workbook, text, SQL and table exports on a small Firebird table and checks what ends up
 * on disk and on screen. Data goes from the table through a Query into an export function, and the
 * finished file is read back with a reader and compared with literals or with the query's own
 * values. The fixture's FakeInteraction stands in for the dialogs: a test queues its answers
 * before the export call and afterwards inspects the recorded texts, buttons and filters.
 * Settings, the export form and the workbook limits are global objects, so the fixture resets them
 * before each test.
 */
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/session.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "output/export.h"
#include "output/exportfile.h"
#include "output/workbook.h"
#include "qtprint.h"
#include "workbookreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

// File rights are checked as an ordinary user for as long as it lives, also when the tests run
// as root (who may write anywhere).
class AsOrdinaryUser {
public:
    // setfsuid changes only the identity used for file access and leaves the effective user at 0.
    // That is why the destructor can ask geteuid again and switch back. On Linux it holds for the
    // calling thread alone, so file work done in another thread would keep root's rights.
    AsOrdinaryUser() {
        if (geteuid() == 0)
            setfsuid(65534);
    }
    ~AsOrdinaryUser() {
        if (geteuid() == 0)
            setfsuid(0);
    }
};

// Nothing the tests write may start a real spreadsheet program.
class NoDesktopPrograms {
public:
    // Both members are ready before the body runs, so the old PATH is saved before it is replaced.
    // Programs looked up by name are then searched for in one empty folder.
    NoDesktopPrograms() : m_saved(qgetenv("PATH")) { qputenv("PATH", m_empty.path().toLocal8Bit()); }
    ~NoDesktopPrograms() { qputenv("PATH", m_saved); }
    // Lets a test put its own program into the one folder PATH names, so that a lookup finds
    // exactly that.
    QString dir() const { return m_empty.path(); }

private:
    QTemporaryDir m_empty;
    QByteArray m_saved;
};

// A result of every kind of value the exports must keep, rows in ID order.
const char* const valuesTable =
    "CREATE TABLE V (ID INTEGER, D DOUBLE PRECISION, N NUMERIC(18,4), B BIGINT, DT DATE, TS TIMESTAMP, "
    "S VARCHAR(40), F BOOLEAN, T TIME)";
// Row 1 holds extremes: 18 digits in N, 2^60 in B and the year 1. Row 2 has dates around the start
// of spreadsheet calendars and a text of digits with leading zeros. Row 3 is null except for its
// ID and an accented text. Row 4 has negative numbers, among them -(2^53 + 1), the first whole
// number below zero that a double cannot hold.
const char* const valuesRows[] = {
    "INSERT INTO V VALUES (1, 1.234567e-7, 99999999999999.9999, 1152921504606846976, '0001-01-01', "
    "'2024-01-31 13:45:10', 'O''Neil', TRUE, '13:45:00')",
    "INSERT INTO V VALUES (2, 2.5, 12.5, 42, '1900-02-28', '1899-12-31 10:00:00', '007', FALSE, NULL)",
    "INSERT INTO V VALUES (3, NULL, NULL, NULL, NULL, NULL, 'árvíztűrő tükörfúrógép ŐŰ', NULL, NULL)",
    "INSERT INTO V VALUES (4, -0.1, -0.0001, -9007199254740993, '2024-01-31', NULL, NULL, NULL, NULL)",
};

// GoogleTest builds a new fixture object for each test, so files and recorded dialogs do not carry
// over. Members are destroyed in reverse order: PATH is restored first, then the folder with the
// exported files is removed.
class Export : public ::testing::Test {
protected:
    void SetUp() override {
        // These three objects outlive a test. The form, for one, remembers the last file name and
        // filter, which would change what the next test's dialog proposes.
        Session::instance().settings() = Settings();
        Tqexportfm::instance() = Tqexportfm();
        workbookLimits() = WorkbookLimits();
        // The table's statement has to come first in the list, since the inserts after it need the
        // table.
        QStringList fixture{QString::fromLatin1(valuesTable)};
        for (const char* row : valuesRows)
            fixture << QString::fromUtf8(row);
        db.exec(fixture);
    }
    // A lowered row limit must not reach tests of other fixtures that run later in the same
    // process.
    void TearDown() override { workbookLimits() = WorkbookLimits(); }

    void open(Query& q, const QString& sql) {
        q.setSql(sql);
        q.open();
    }
    // Only builds the name; no file is created, so a test can still check that a file does not
    // exist.
    QString path(const QString& name) const { return dir.filePath(name); }

    FbTempDb db;
    FakeInteraction fake;
    QTemporaryDir dir;
    NoDesktopPrograms noPrograms;
};

// One cell to look for. Which of text and number counts depends on the kind and, for dates, on the
// file type, so the unused one keeps its default.
struct Expected {
    int row; // sheet row (header is 0)
    int column;
    ReadCell::Kind kind;
    QString text;      // texts; XLS date cells as FreeXL gives them
    double number = 0; // numbers, booleans, XLSX date serials
};

// Dates are day numbers counted from 1899-12-30 with the time as a fraction: 2024-01-31 is 45322,
// and 13:45:10 adds 49510 / 86400. Values a cell cannot hold faithfully are expected as text:
// numbers with more digits than a double keeps, and the dates here before March 1900, where
// spreadsheet calendars disagree. So 12.5 in column N is a number while 99999999999999.9999 in the
// same column is a text.
const Expected valueCells[] = {
    {0, 0, ReadCell::Kind::Text, QStringLiteral("ID")},
    {0, 8, ReadCell::Kind::Text, QStringLiteral("T")},
    {1, 0, ReadCell::Kind::Number, {}, 1},
    {1, 1, ReadCell::Kind::Number, {}, 1.234567e-7},
    {1, 2, ReadCell::Kind::Text, QStringLiteral("99999999999999.9999")},
    {1, 3, ReadCell::Kind::Text, QStringLiteral("1152921504606846976")},
    {1, 4, ReadCell::Kind::Text, QStringLiteral("0001.01.01")},
    {1, 5, ReadCell::Kind::Date, QStringLiteral("2024-01-31 13:45:10"),
     45322 + (13 * 3600 + 45 * 60 + 10) / 86400.0},
    {1, 6, ReadCell::Kind::Text, QStringLiteral("O'Neil")},
    {1, 7, ReadCell::Kind::Boolean, {}, 1},
    {1, 8, ReadCell::Kind::Date, QStringLiteral("13:45:00"), (13 * 3600 + 45 * 60) / 86400.0},
    {2, 1, ReadCell::Kind::Number, {}, 2.5},
    {2, 2, ReadCell::Kind::Number, {}, 12.5},
    {2, 3, ReadCell::Kind::Number, {}, 42},
    {2, 4, ReadCell::Kind::Text, QStringLiteral("1900.02.28")},
    {2, 5, ReadCell::Kind::Text, QStringLiteral("1899.12.31 10:00:00")},
    {2, 6, ReadCell::Kind::Text, QStringLiteral("007")},
    {2, 7, ReadCell::Kind::Boolean, {}, 0},
    {3, 6, ReadCell::Kind::Text, QStringLiteral("árvíztűrő tükörfúrógép ŐŰ")},
    {4, 1, ReadCell::Kind::Number, {}, -0.1},
    {4, 2, ReadCell::Kind::Number, {}, -0.0001},
    {4, 3, ReadCell::Kind::Text, QStringLiteral("-9007199254740993")},
    {4, 4, ReadCell::Kind::Date, QStringLiteral("2024-01-31"), 45322},
};
// Null values have no cell at all.
const std::pair<int, int> nullCells[] = {{2, 8}, {3, 1}, {3, 2}, {3, 3}, {3, 4},
                                         {3, 5}, {3, 7}, {4, 5}, {4, 6}};

// Compares one sheet with the two tables above. It returns void because the ASSERT macros need
// that, and a failed ASSERT leaves only this function: the calling test goes on.
void expectValueCells(const ReadSheet& sheet, bool xls) {
    for (const Expected& e : valueCells) {
        SCOPED_TRACE(testing::Message() << "row " << e.row << ", column " << e.column);
        const ReadCell* cell = sheet.at(e.row, e.column);
        // The lines below dereference the cell, so a missing one has to stop the comparison here.
        ASSERT_NE(cell, nullptr);
        // FreeXL gives booleans as numbers.
        const ReadCell::Kind kind =
            xls && e.kind == ReadCell::Kind::Boolean ? ReadCell::Kind::Number : e.kind;
        // Compared as int so that a failure prints plain numbers.
        EXPECT_EQ(int(cell->kind), int(kind));
        // Texts, and dates read from XLS, are compared as strings. An XLSX date is a sum with a
        // fraction, so it gets a tolerance of 1e-9 days, which is under a tenth of a millisecond.
        if (e.kind == ReadCell::Kind::Text || (xls && e.kind == ReadCell::Kind::Date))
            EXPECT_EQ(cell->text, e.text);
        else if (e.kind == ReadCell::Kind::Date)
            EXPECT_NEAR(cell->number, e.number, 1e-9);
        else
            EXPECT_EQ(cell->number, e.number); // exactly the database's value, not rounded
    }
    // Expects no cell instead of a cell with an empty text, which a formula in the sheet would
    // treat differently.
    for (const auto& [row, column] : nullCells)
        EXPECT_EQ(sheet.at(row, column), nullptr) << "row " << row << ", column " << column;
    // One header and four data rows; a stray row after the data would show up here.
    EXPECT_EQ(sheet.rowCount(), 5);
}
} // namespace

TEST_F(Export, everyWorkbookFormatKeepsTheDatabaseValuesCellByCell) {
    for (const char* ext : {".xlsx", ".xls", ".xlsm"}) {
        SCOPED_TRACE(ext);
        Query q(QStringLiteral("Q"));
        open(q, QStringLiteral("SELECT * FROM V ORDER BY ID"));
        const QString file = path(QStringLiteral("ertekek") + QLatin1String(ext));
        // Answers the question whether to open the file with its second button, "Nem", so no
        // program is looked for.
        fake.messageAnswers.enqueue(1);
        // The export returns the name of the written file, or an empty string when it wrote none.
        EXPECT_EQ(ExportToExcel({&q}, {QStringLiteral("Értékek")}, file, nullptr), file);
        const bool xls = QLatin1String(ext) == QLatin1String(".xls");
        // An .xlsm is the same kind of zip package as an .xlsx, so one reader serves both.
        const ReadWorkbook book = xls ? readXls(file) : readXlsx(file);
        // A new workbook keeps its second, empty sheet behind the data.
        ASSERT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Értékek"), QStringLiteral("Munka2")}));
        expectValueCells(book.sheets[0], xls);
        EXPECT_EQ(book.sheets[1].rowCount(), 0);
        // The content type exists only in the zip formats. Excel refuses an .xlsm whose main part
        // is declared as a plain .xlsx workbook, so the two must differ.
        if (!xls) {
            EXPECT_EQ(book.contentType,
                      QLatin1String(ext) == QLatin1String(".xlsm")
                          ? QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.main+xml")
                          : QStringLiteral("application/vnd.openxmlformats-officedocument."
                                           "spreadsheetml.sheet.main+xml"));
        }
    }
    // The question after each file, byte for byte.
    ASSERT_EQ(fake.texts(QStringLiteral("message")).size(), 3);
    EXPECT_EQ(fake.texts(QStringLiteral("message"))[0],
              QStringLiteral("A fájl: ") + path(QStringLiteral("ertekek.xlsx")) +
                  QStringLiteral("elkészült: \rKívánja megnyitni?"));
    EXPECT_EQ(fake.shown.last().caption, QStringLiteral("   Kérem, döntsön!"));
    EXPECT_EQ(fake.messageButtons.last(), (QStringList{QStringLiteral("Igen"), QStringLiteral("Nem")}));
}

// With five rows a sheet, four records fill the first sheet exactly, and a second one holding just
// the header is still expected. Nine records split into 4 + 4 + 1, so the third sheet has two
// rows.
TEST_F(Export, sheetsOverflowIntoNumberedSheetsWhenTheRowsRunOut) {
    workbookLimits().maxRows = 5; // a header and four rows a sheet
    const struct {
        int rows;
        QStringList sheets;
        int lastSheetRows; // header included
    } cases[] = {
        {4, {QStringLiteral("Q"), QStringLiteral("Q_1"), QStringLiteral("Munka2")}, 1},
        {9, {QStringLiteral("Q"), QStringLiteral("Q_1"), QStringLiteral("Q_2"), QStringLiteral("Munka2")}, 2},
    };
    for (const auto& c : cases) {
        for (const char* ext : {".xlsx", ".xls"}) {
            SCOPED_TRACE(testing::Message() << c.rows << " rows " << ext);
            Query q(QStringLiteral("Q"));
            // Counts from 1 to the wanted number without a table. Each row's value is also its
            // position, which makes a lost, doubled or swapped row visible.
            open(q, QStringLiteral("WITH RECURSIVE R(N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
                                   "SELECT N + 1 FROM R WHERE N < %1) SELECT N FROM R")
                        .arg(c.rows));
            const QString file = path(QStringLiteral("sok") + QLatin1String(ext));
            fake.messageAnswers.enqueue(1);
            ASSERT_EQ(ExportToExcel({&q}, {QStringLiteral("Q")}, file, nullptr), file);
            const ReadWorkbook book =
                QLatin1String(ext) == QLatin1String(".xls") ? readXls(file) : readXlsx(file);
            ASSERT_EQ(book.sheetNames(), c.sheets);
            // The last sheet is the empty "Munka2", so the last one with data is the one before
            // it.
            const ReadSheet& last = book.sheets[book.sheets.size() - 2];
            EXPECT_EQ(last.rowCount(), c.lastSheetRows);
            // The header is repeated on the sheets that follow the first.
            EXPECT_EQ(last.at(0, 0)->text, QStringLiteral("N"));
            // Every row once, in order, over the sheets.
            int expected = 1;
            // Leaves out "Munka2" at the end and the header at row 0 of each sheet.
            for (size_t s = 0; s + 1 < book.sheets.size(); ++s)
                for (int r = 1; r < book.sheets[s].rowCount(); ++r)
                    EXPECT_EQ(book.sheets[s].at(r, 0)->number, expected++);
            // The counter ends one past the last value, 10 for nine rows. Without this check, rows
            // missing at the end would go unnoticed, because the loop runs only over rows that
            // exist.
            EXPECT_EQ(expected, c.rows + 1);
        }
    }
}

// The export fails on a value after the target already exists. The old file must survive, and the
// question about opening the result must not appear.
TEST_F(Export, aFailingDataSetReplacesNoFileAndAsksNothing) {
    db.exec({QStringLiteral("CREATE TABLE M (ID INTEGER, TXT BLOB SUB_TYPE 1)")});
    Query ins(QStringLiteral("ins"));
    ins.setSql(QStringLiteral("INSERT INTO M VALUES (1, :T)"));
    // Longer than the 32,767 characters a spreadsheet cell can hold, which is what makes the
    // export fail.
    ins.paramByName(QStringLiteral("T")).setValue(QString(40000, QLatin1Char('x')));
    ins.execSql();

    const QString file = path(QStringLiteral("memo.xlsx"));
    // The old content is plain text, so any replacement by a workbook shows when the lines are
    // read back.
    TextFileWriter::writeAllLines(file, {QStringLiteral("old")});
    Query q(QStringLiteral("qmemo"));
    open(q, QStringLiteral("SELECT * FROM M"));
    // This failure is reported in an error dialog and by the empty return value, not by an
    // exception.
    EXPECT_EQ(ExportToExcel({&q}, {QStringLiteral("M")}, file, nullptr), QString());
    ASSERT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
    const QString error = fake.texts(QStringLiteral("error"))[0];
    EXPECT_TRUE(error.startsWith(QStringLiteral("qmemo: a lekérdezés nem nyitható (can not open query)\n")));
    EXPECT_TRUE(error.contains(QStringLiteral("Row 1, field TXT"))) << error.toStdString();
    EXPECT_TRUE(fake.texts(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(TextFileReader::readAllLines(file), QStringList{QStringLiteral("old")});
    // Hidden files are listed too, so a temporary file left beside the target fails the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("memo.xlsx")});
}

TEST_F(Export, columnsGoAsFarAsTheFileTypeHoldsAndNoFurther) {
    // Builds "SELECT 1 AS C1, 2 AS C2, ...", in which a column's number, name and value agree. One
    // arg call fills both places of %1.
    auto wide = [](int columns) {
        QStringList items;
        for (int i = 1; i <= columns; ++i)
            items << QStringLiteral("%1 AS C%1").arg(i);
        return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM RDB$DATABASE");
    };
    Query q(QStringLiteral("wide"));
    // More than the 256 columns of an .xls, to show that an .xlsx does not inherit that limit.
    // Column 391 has the index 390.
    open(q, wide(391));
    fake.messageAnswers.enqueue(1);
    const QString xlsx = path(QStringLiteral("wide.xlsx"));
    ASSERT_EQ(ExportToExcel({&q}, {QStringLiteral("W")}, xlsx, nullptr), xlsx);
    const ReadWorkbook book = readXlsx(xlsx);
    ASSERT_NE(book.sheets[0].at(1, 390), nullptr);
    EXPECT_EQ(book.sheets[0].at(1, 390)->number, 391);
    EXPECT_EQ(book.sheets[0].at(0, 390)->text, QStringLiteral("C391"));

    Query q2(QStringLiteral("wide"));
    // One column more than an .xls sheet holds. No answer is queued, since the refusal comes
    // before the question.
    open(q2, wide(257));
    EXPECT_EQ(ExportToExcel({&q2}, {QStringLiteral("W")}, path(QStringLiteral("wide.xls")), nullptr),
              QString());
    // Exactly one error also shows that the .xlsx export before it reported none.
    ASSERT_EQ(fake.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(fake.texts(QStringLiteral("error"))[0].contains(QStringLiteral("at most 256 columns")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("wide.xls"))));
}

TEST_F(Export, aReadOnlyFolderKeepsTheOldFileWithAClearError) {
    const QString folder = path(QStringLiteral("csakolvas"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/regi.xlsx");
    TextFileWriter::writeAllLines(file, {QStringLiteral("old")});
    // Takes the write right from owner, group and others alike. The group matters because
    // AsOrdinaryUser changes the user only, not the group.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                                      QFile::ReadGroup | QFile::ExeGroup);
    Query q(QStringLiteral("Q"));
    open(q, QStringLiteral("SELECT * FROM V"));
    QString message;
    {
        // The block ends the lowered rights before the folder's permissions are set back, as
        // changing them needs the folder's owner or root.
        AsOrdinaryUser user;
        // A target that cannot be written is thrown to the caller as an AppError, unlike the
        // failing value above, which ends in a dialog. If nothing is thrown, the message stays
        // empty and the check below fails.
        try {
            ExportToExcel({&q}, {QStringLiteral("Q")}, file, nullptr);
        } catch (const AppError& e) {
            message = e.message();
        }
    }
    // Without the write right the temporary folder could not be emptied and removed at the end of
    // the test.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write ") + file)) << message.toStdString();
    EXPECT_EQ(TextFileReader::readAllLines(file), QStringList{QStringLiteral("old")});
    EXPECT_TRUE(fake.texts(QStringLiteral("message")).isEmpty());
}

TEST_F(Export, aWorkbookIsNeverWrittenUnderAnotherFilesName) {
    Query q(QStringLiteral("Q"));
    open(q, QStringLiteral("SELECT * FROM V"));
    // Picked in the dialog under the DBF filter: refused with the program's own message.
    fake.fileAnswers.enqueue(path(QStringLiteral("adatok")));
    // Filters count from 1, and the third is DBF. With the extension added the name would be
    // "adatok.DBF", a file type ExportToExcel does not write.
    fake.filterAnswers.enqueue(3);
    // The empty file name makes the export ask for one.
    EXPECT_EQ(ExportToExcel({&q}, {QStringLiteral("Q")}, QString(), nullptr), QString());
    EXPECT_EQ(fake.filterIndexes.value(0), 1); // "to XLS" starts on XLS
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Adjon meg egy érvényes fájlnevet")});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("adatok.DBF"))));
}

// The form keeps the last name and filter between calls, so the order of the steps matters: the
// checks after the loop build on its final case.
TEST_F(Export, theFileNameFollowsTheChosenFilter) {
    Tqexportfm& form = Tqexportfm::instance();
    EXPECT_EQ(form.filterExts,
              (QStringList{QStringLiteral("*.XLS"), QStringLiteral("*.XLSX"), QStringLiteral("*.DBF"),
                           QStringLiteral("*.TXT"), QStringLiteral("*.DB"), QStringLiteral("*.SQL"),
                           QStringLiteral("*.XLSM")}));
    // The number is the position in filterExts counted from 1, and 0 stands for an extension that
    // is not in the list.
    EXPECT_EQ(form.FilterIndexOfExt(QStringLiteral(".xlsx")), 2);
    EXPECT_EQ(form.FilterIndexOfExt(QStringLiteral(".csv")), 0);
    // An extension the form knows is kept as typed, in its own case. Otherwise the chosen filter's
    // extension is appended in capitals, also after an unknown one: "adatok.csv" with filter 1
    // becomes "adatok.csv.XLS".
    const struct {
        QString chosen;
        int filter;
        QString result;
    } cases[] = {
        {QStringLiteral("/home/u/adatok"), 4, QStringLiteral("/home/u/adatok.TXT")},
        {QStringLiteral("/home/u/adatok.txt"), 1,
         QStringLiteral("/home/u/adatok.txt")}, // the typed extension wins
        {QStringLiteral("/home/u/adatok.csv"), 1, QStringLiteral("/home/u/adatok.csv.XLS")},
        {QStringLiteral("/home/u/adatok.xls"), 1, QStringLiteral("/home/u/adatok.xls")},
        {QStringLiteral("/home/u/.local/v1.2/lista"), 2, QStringLiteral("/home/u/.local/v1.2/lista.XLSX")},
    };
    for (const auto& c : cases) {
        fake.fileAnswers.enqueue(c.chosen);
        fake.filterAnswers.enqueue(c.filter);
        EXPECT_EQ(form.AskExportFileName(QString(), 1), c.result) << c.chosen.toStdString();
    }
    // The next dialog starts from the last name without its extension, on the last filter; a
    // dotted folder is no extension.
    fake.fileAnswers.enqueue(std::nullopt);
    EXPECT_EQ(form.AskExportFileName(QString(), 1), QString());
    EXPECT_EQ(fake.shown.last().file.fileName, QStringLiteral("/home/u/.local/v1.2/lista"));
    // The remembered filter 2 wins over the 1 passed in the call.
    EXPECT_EQ(fake.filterIndexes.last(), 2);
    EXPECT_EQ(fake.shown.last().file.title, QStringLiteral("Eredmény mentése más táblába"));
    // A proposed name chooses its filter by its extension.
    fake.fileAnswers.enqueue(std::nullopt);
    form.AskExportFileName(QStringLiteral("/tmp/x.sql"), 1);
    EXPECT_EQ(fake.filterIndexes.last(), 6);
    EXPECT_EQ(exportExtension(QStringLiteral("/a.b/c")), QString());
    // The extension comes back in capitals and without the characters after ".XLSX".
    EXPECT_EQ(exportExtension(QStringLiteral("/a/c.xlsxyz")), QStringLiteral(".XLSX"));
}

// A sheet name has at most 31 characters, less the reserve: forty letters with a reserve of 4 are
// cut to 27. Each forbidden character becomes one underscore, so "]*" gives two. Names are
// compared without regard to case, as spreadsheets do, which is why "query" collides with "Query"
// and gets "~2". Apostrophes at the ends are dropped, and an empty name becomes "Query".
TEST_F(Export, sheetNamesAreMadeValid) {
    const struct {
        QString wanted;
        QStringList taken;
        int reserve;
        QString result;
    } cases[] = {
        {QStringLiteral("VEVO"), {}, 4, QStringLiteral("VEVO")},
        {QStringLiteral("a/b:c[d]*e?f\\g"), {}, 0, QStringLiteral("a_b_c_d__e_f_g")},
        {QString(40, QLatin1Char('x')), {}, 4, QString(27, QLatin1Char('x'))},
        {QStringLiteral("query"), {QStringLiteral("Query")}, 0, QStringLiteral("query~2")},
        {QStringLiteral("'idézet'"), {}, 0, QStringLiteral("idézet")},
        {QString(), {}, 0, QStringLiteral("Query")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validSheetName(c.wanted, c.taken, c.reserve), c.result) << c.wanted.toStdString();
}

TEST_F(Export, exportDataSetWritesTheFormatOfTheChosenName) {
    Query q(QStringLiteral("Q"));
    open(q, QStringLiteral("SELECT ID, D, S FROM V ORDER BY ID"));

    // Text: a header line, then the values separated by TAB; NULL is an empty field.
    fake.fileAnswers.enqueue(path(QStringLiteral("lista")));
    // The fourth filter is TXT, which supplies the missing extension.
    fake.filterAnswers.enqueue(4);
    EXPECT_EQ(ExportDataSet(q, QString(), nullptr), path(QStringLiteral("lista.TXT")));
    const QStringList lines = TextFileReader::readAllLines(path(QStringLiteral("lista.TXT")));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("ID\tD\tS"));
    EXPECT_EQ(lines[1], QStringLiteral("1\t1.234567E-7\tO'Neil"));
    EXPECT_EQ(lines[3], QStringLiteral("3\t\tárvíztűrő tükörfúrógép ŐŰ"));
    EXPECT_EQ(lines[4], QStringLiteral("4\t-0.1\t"));

    // Dates, times, big integers, exact and floating-point numbers as their text form.
    Query when(QStringLiteral("W"));
    open(when, QStringLiteral("SELECT B, DT, TS, T, N, D FROM V ORDER BY ID"));
    writeTextExport(path(QStringLiteral("when.txt")), when, nullptr);
    const QStringList whenLines = TextFileReader::readAllLines(path(QStringLiteral("when.txt")));
    ASSERT_EQ(whenLines.size(), 5);
    for (qsizetype r = 0; r < 4; ++r) {
        QStringList expected;
        for (int c = 0; c < when.fieldCount(); ++c)
            expected << when.field(c)->textAt(r);
        EXPECT_EQ(whenLines[r + 1], expected.join(QLatin1Char('\t'))) << r;
    }
    // The loop takes its expected texts from the fields themselves; this literal start catches a
    // wrong text form that both sides would share.
    EXPECT_TRUE(
        whenLines[1].startsWith(QStringLiteral("1152921504606846976\t0001.01.01\t2024.01.31 13:45:10")));

    // SQL: runs back into an empty table.
    db.exec({QStringLiteral("CREATE TABLE V2 (ID INTEGER, D DOUBLE PRECISION, S VARCHAR(40))")});
    fake.fileAnswers.enqueue(path(QStringLiteral("vissza.sql")));
    fake.filterAnswers.enqueue(6);
    EXPECT_EQ(ExportDataSet(q, QStringLiteral("V2"), nullptr), path(QStringLiteral("vissza.sql")));
    Query run(QStringLiteral("run"));
    run.setParamCheck(false);
    QString statement;
    // A statement may run over several lines, so lines are gathered until one ends in a semicolon.
    // chop(2) then removes that semicolon and the line break added after it. This works because no
    // text in V has a line ending in a semicolon.
    for (const QString& line : TextFileReader::readAllLines(path(QStringLiteral("vissza.sql")))) {
        statement += line + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            statement.chop(2);
            run.setSql(statement);
            run.execSql();
            statement.clear();
        }
    }
    Query back(QStringLiteral("back"));
    open(back, QStringLiteral("SELECT ID, D, S FROM V2 ORDER BY ID"));
    // The loop below reads both results by row number, so it needs equal counts.
    ASSERT_EQ(back.recordCount(), q.recordCount());
    for (qsizetype r = 0; r < q.recordCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back.field(c)->valueAt(r), q.field(c)->valueAt(r)) << r << "," << c;
}

TEST_F(Export, tablesKeepNullsAsBlankFields) {
    Query q(QStringLiteral("Q"));
    open(q, QStringLiteral("SELECT ID, D, S, DT, TS FROM V ORDER BY ID"));
    // Both passes choose the same bare name, and the filter makes the file: 3 gives DBF and 5
    // gives DB. The first file stays in the folder and is opened again after the loop.
    for (const auto& [name, filter] :
         {std::pair{QStringLiteral("tabla"), 3}, std::pair{QStringLiteral("tabla"), 5}}) {
        fake.fileAnswers.enqueue(path(name));
        fake.filterAnswers.enqueue(filter);
        const QString file = ExportDataSet(q, QString(), nullptr);
        SCOPED_TRACE(file.toStdString());
        ASSERT_FALSE(file.isEmpty());
        FileTable t;
        t.open(file);
        ASSERT_EQ(t.recordCount(), 4);
        qsizetype row = 0;
        const auto fields = t.createFields(&row);
        // Records are numbered from 0, so index 2 is the row with ID 3, whose D and DT are null.
        EXPECT_EQ(fields[0]->intAt(2), 3);
        EXPECT_TRUE(fields[1]->isNullAt(2)); // "price unknown" stays unknown, not 0
        // Compared exactly, so a column with a fixed small number of decimals would fail: it would
        // turn this value into 0.
        EXPECT_EQ(fields[1]->floatAt(0), 1.234567e-7);
        EXPECT_TRUE(fields[2]->isNullAt(3));
        EXPECT_EQ(fields[2]->textAt(2), QStringLiteral("árvíztűrő tükörfúrógép ŐŰ"));
        EXPECT_EQ(fields[3]->textAt(3), QStringLiteral("2024.01.31"));
        EXPECT_TRUE(fields[3]->isNullAt(2));
        EXPECT_TRUE(fields[4]->isNullAt(3));
    }
    // dBase III has no timestamp field: the moment goes as ISO text to the ten-thousandth.
    FileTable t;
    t.open(path(QStringLiteral("tabla.DBF")));
    qsizetype row = 0;
    const auto fields = t.createFields(&row);
    EXPECT_EQ(fields[4]->textAt(0), QStringLiteral("2024-01-31 13:45:10.0000"));
}

// With no records the export stops with a message before any file dialog. With records but a
// cancelled dialog it stops silently, so the count of messages stays at 1.
TEST_F(Export, nothingToWriteOrNothingChosenWritesNothing) {
    Query empty(QStringLiteral("Q"));
    open(empty, QStringLiteral("SELECT * FROM V WHERE ID < 0"));
    EXPECT_EQ(ExportDataSet(empty, QString(), nullptr), QString());
    EXPECT_EQ(fake.texts(QStringLiteral("information")),
              QStringList{QStringLiteral("Nincs adat, amit tárolni lehetne.")});
    EXPECT_TRUE(fake.texts(QStringLiteral("save")).isEmpty());

    Query q(QStringLiteral("Q"));
    open(q, QStringLiteral("SELECT * FROM V"));
    EXPECT_EQ(ExportDataSet(q, QString(), nullptr), QString()); // the dialog answers cancel
    EXPECT_EQ(fake.texts(QStringLiteral("save")).size(), 1);
    EXPECT_EQ(fake.texts(QStringLiteral("information")).size(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Export, theFinishedWorkbookOpensInTheSpreadsheetProgramOrSaysItIsMissing) {
    Query q(QStringLiteral("Q"));
    open(q, QStringLiteral("SELECT * FROM V"));
    const QString file = path(QStringLiteral("nyit.xlsx"));
    // No spreadsheet program and no desktop opener.
    ExportToExcel({&q}, {QStringLiteral("Q")}, file, nullptr); // "Igen"
    EXPECT_EQ(fake.texts(QStringLiteral("error")), QStringList{QStringLiteral("Excel not found")});

    // LibreOffice opens it as a new document made from the file.
    const QString log = path(QStringLiteral("soffice.log"));
    // The program goes into the only folder on PATH, so it is the one that is found.
    const QString soffice = noPrograms.dir() + QStringLiteral("/soffice");
    {
        // The inner block closes the script before it is started; Linux refuses to run a file that
        // is still open for writing.
        QFile script(soffice);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes its arguments, joined by spaces, as one line into the log. The shell is named by
        // its full path and printf is built into it, so the script needs nothing from PATH.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" > '%1'\n").arg(log).toUtf8());
    }
    QFile::setPermissions(soffice, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The log is polled below because the program runs in a process of its own.
    OpenInExcel(file);
    // The stand-in writes its line after the shell has made the file: wait for the whole line,
    // and give a loaded machine time to start the process.
    const auto lineWritten = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) && f.readAll().endsWith('\n');
    };
    // Waits up to 1000 times 10 ms, about ten seconds, but goes on as soon as the line is
    // complete.
    for (int i = 0; i < 1000 && !lineWritten(); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(lineWritten());
    EXPECT_EQ(TextFileReader::readAllLines(log, QStringLiteral("UTF-8")),
              QStringList{QStringLiteral("-n ") + file});
}
