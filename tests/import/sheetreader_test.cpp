/*
 * Checks the layer that turns workbook files into typed cells, without a database. Number formats
 * and date serials are tested first on their own, then whole files are read through
 * openSheetReader: .xlsx written by libxlsxwriter, .xlsx put together part by part, .xls, and
 * damaged input. The shared path is open(), then readSheet(), which collects a sheet into a map,
 * then expectCells(), which compares chosen cells with it. A reader has to be told which sheet to
 * read before rows are asked for, and nextRow() returns false both at the end and on an error, so
 * the error text must be looked at after the loop.
 */
#include "import/numberformat.h"
#include "import/sheetreader.h"
#include "import/xlsxreader.h"
#include "workbookfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <xlsxwriter.h>

namespace {

using Kind = SheetCell::Kind;

// Only cells with content are stored, so asking count() for a position tells whether the cell was
// empty. rowNumbers keeps the order in which the rows came and shows which ones were left out.
struct SheetContent {
    std::vector<int> rowNumbers;
    std::map<std::pair<int, int>, SheetCell> cells; // (sheet row from 1, column from 0)
};

// Reads one sheet to its end and checks on the way what holds for every readable sheet: no row
// comes without cells, a row does not end in an empty cell, and progress reaches 1. An empty cell
// between two filled ones is allowed and is just not stored.
SheetContent readSheet(SheetReader& reader, int sheet) {
    SheetContent content;
    QString error;
    EXPECT_TRUE(reader.openSheet(sheet, &error)) << error.toStdString();
    int row = 0;
    std::vector<SheetCell> cells;
    while (reader.nextRow(&row, &cells, &error)) {
        content.rowNumbers.push_back(row);
        EXPECT_FALSE(cells.empty());
        EXPECT_NE(cells.back().kind, Kind::Empty) << "row " << row << " ends with an empty cell";
        for (size_t c = 0; c < cells.size(); ++c)
            if (cells[c].kind != Kind::Empty)
                content.cells[{row, int(c)}] = cells[c];
    }
    // The loop ends in the same way for the last row and for a failure; only the error text tells
    // them apart.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_DOUBLE_EQ(reader.progress(), 1.0);
    return content;
}

// number is compared for numbers, booleans and dates, dateTime for dates only, so text and error
// cells leave both at their defaults. An invalid QDateTime in a date cell is a real expectation:
// the serial has no calendar day.
struct Expected {
    int row, column;
    Kind kind;
    QString text;
    double number = 0;
    QDateTime dateTime = {};
};

// UTC keeps the comparison free of the machine's time zone and its daylight saving gaps.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC);
}

// Looks at the listed cells only and does not notice extra ones; where a cell must be empty, the
// tests ask cells.count() themselves. The first absent cell ends the whole check.
void expectCells(const SheetContent& content, const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
        SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(e.row).arg(e.column).toStdString());
        const auto it = content.cells.find({e.row, e.column});
        ASSERT_NE(it, content.cells.end());
        const SheetCell& cell = it->second;
        EXPECT_EQ(cell.kind, e.kind);
        EXPECT_EQ(cell.text, e.text);
        // One second is about 0.0000116 of a day, so a tolerance of 1e-9 still tells neighbouring
        // seconds apart.
        if (e.kind == Kind::Number || e.kind == Kind::Boolean || e.kind == Kind::Date) {
            EXPECT_NEAR(cell.number, e.number, 1e-9);
        }
        if (e.kind == Kind::Date) {
            EXPECT_EQ(cell.dateTime, e.dateTime);
        }
    }
}

// Records a failure and returns null when the file cannot be opened, so callers assert the pointer
// before they use it.
std::unique_ptr<SheetReader> open(const QString& path) {
    QString error;
    auto reader = openSheetReader(path, &error);
    EXPECT_NE(reader, nullptr) << error.toStdString();
    return reader;
}

} // namespace

TEST(NumberFormat, showsNumbersAndDatesAsASpreadsheetDoes) {
    struct Case {
        const char* code; // nullptr: General
        double value;
        const char* shown;
    };
    // Limits and rounding decide most cases. General shows 12345678901 in full, but 123456789012,
    // one digit longer, goes to an exponent. A comma at the end divides by a thousand, so 1234567
    // gives 1,235. Serial 45351.9999996 is about 0.03 seconds before midnight and rounds up into
    // the next day, changing the date as well. [h] does not wrap at 24, so 1.5 days are 36 hours.
    // Serial 60 is shown as 29 February 1900, a day the calendar does not have.
    const Case cases[] = {
        {nullptr, 1000000, "1000000"},
        {nullptr, 0.1 + 0.2, "0.3"},
        {nullptr, 1.0 / 3, "0.333333333"},
        {nullptr, 1234567.891, "1234567.891"},
        {nullptr, 12345678901, "12345678901"},
        {nullptr, 123456789012, "1.23457E+11"},
        {nullptr, -42.5, "-42.5"},
        {nullptr, 1e-10, "1E-10"},
        {nullptr, 0.00001234, "0.00001234"},
        {"0.00", 3.14159, "3.14"},
        {"0.00", 2.675, "2.68"},
        {"#,##0", 1234567.4, "1,234,567"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"0%", 0.256, "26%"},
        {"0.0%", 0.256, "25.6%"},
        {"#,##0.00;(#,##0.00)", -5, "(5.00)"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"#,##0,", 1234567, "1,235"},
        {"\"Ft \"#,##0", 1500, "Ft 1,500"},
        {"0;-0;\"nulla\"", 0, "nulla"},
        {"#.00", 0.5, ".50"},
        {"[Red]0.0", 7, "7.0"},
        {"General", 2.5, "2.5"},
        {"yyyy-mm-dd", 45351, "2024-02-29"},
        {"yyyy.mm.dd", 45351, "2024.02.29"},
        {"yyyy-mm-dd hh:mm:ss", 45322 + (13 * 3600 + 45 * 60 + 10) / 86400.0, "2024-01-31 13:45:10"},
        {"yyyy-mm-dd hh:mm:ss", 45351.9999996, "2024-03-01 00:00:00"},
        {"d-mmm-yy", 45351, "29-Feb-24"},
        {"dddd, mmmm d", 45351, "Thursday, February 29"},
        {"h:mm AM/PM", 0.75, "6:00 PM"},
        {"[h]:mm:ss", 1.5, "36:00:00"},
        {"mm:ss.0", 61.25 / 86400, "01:01.3"},
        {"yyyy-mm-dd", 59, "1900-02-28"},
        {"yyyy-mm-dd", 60, "1900-02-29"},
        {"yyyy-mm-dd", 61, "1900-03-01"},
        {"yyyy-mm-dd", 1, "1900-01-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "General");
        // A default-constructed format stands for General; there is no code to parse for it.
        const NumberFormat format = c.code ? NumberFormat::parse(QString::fromUtf8(c.code)) : NumberFormat();
        // The caller chooses the function by isDate(). The false means the date system of 1900;
        // true would count from 1904.
        const QString shown =
            format.isDate() ? format.formatDate(c.value, false) : format.formatNumber(c.value);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << "value " << c.value;
    }
    // Letters inside quotes, colours and escapes make no date format.
    for (const char* code : {"0.00", "[Red]#,##0", "\"d\"0", "\\h0", "@"})
        EXPECT_FALSE(NumberFormat::parse(QString::fromLatin1(code)).isDate()) << code;
    // These numbers stand in a styles part without a format code of their own, so isDate() must
    // know them by number alone.
    for (const int id : {14, 15, 20, 22, 45, 46})
        EXPECT_TRUE(NumberFormat::builtin(id).isDate()) << id;
    // The day that never was has no calendar date; the days around it do.
    EXPECT_FALSE(sheetdates::toDateTime(60, false).isValid());
    // Half a serial is half a day, so 59.5 is noon on the 28th.
    EXPECT_EQ(sheetdates::toDateTime(59.5, false), at(1900, 2, 28, 12));
    EXPECT_EQ(sheetdates::toDateTime(61, false), at(1900, 3, 1));
    EXPECT_EQ(sheetdates::toDateTime(0, true), at(1904, 1, 1));
    // The way back has to skip 60 too: 28 February gives 59 and 1 March gives 61.
    EXPECT_DOUBLE_EQ(sheetdates::toSerial(at(1900, 3, 1), false), 61);
    EXPECT_DOUBLE_EQ(sheetdates::toSerial(at(1900, 2, 28), false), 59);
}

// A workbook as a spreadsheet writer makes it: shared strings, styles, formulas with results.
TEST(SheetReader, xlsxFromAWriterReadsBackCellByCell) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("adatok.xlsx"));
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* first = workbook_add_worksheet(book, "Adatok");
    lxw_worksheet* second = workbook_add_worksheet(book, "Második lap");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format* stamp = workbook_add_format(book);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format(percent, "0.0%");
    const char* headers[] = {"Név", "Összeg", "Nap", "Időpont", "Igaz", "Képlet", "Szöveg"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(first, 0, lxw_col_t(c), headers[c], nullptr);
    // The emoji lies outside the range of a single QChar, so the text also shows that surrogate
    // pairs come through whole.
    worksheet_write_string(first, 1, 0, "Árvíztűrő 😀", nullptr);
    worksheet_write_number(first, 1, 1, 1000000, nullptr);
    lxw_datetime leapDay = {2024, 2, 29, 0, 0, 0};
    worksheet_write_datetime(first, 1, 2, &leapDay, day);
    lxw_datetime afternoon = {2024, 1, 31, 13, 45, 10};
    worksheet_write_datetime(first, 1, 3, &afternoon, stamp);
    worksheet_write_boolean(first, 1, 4, 1, nullptr);
    // libxlsxwriter does not calculate: the last argument is stored as the result. The reader has
    // to return this stored value as a number or as text, not the formula.
    worksheet_write_formula_num(first, 1, 5, "=B2*2", nullptr, 2000000);
    worksheet_write_formula_str(first, 1, 6, "=\"a\"&\"b\"", nullptr, "ab");
    // Row 3 stays blank; row 4 starts with an empty but styled cell.
    worksheet_write_blank(first, 3, 0, money);
    worksheet_write_number(first, 3, 1, 1234.5, money);
    worksheet_write_number(first, 3, 2, 0.256, percent);
    // Fifteen digits are too many for General, so the shown text is 1.23457E+14 while number must
    // keep the exact value.
    worksheet_write_number(first, 3, 3, 123456789012345.0, nullptr);
    worksheet_write_boolean(first, 3, 4, 0, nullptr);
    worksheet_write_blank(first, 4, 3, money); // a row of styled blanks holds no cell
    // Enough rows that the sheet reaches the reader in many blocks.
    constexpr int manyRows = 30000;
    // The value in column A is the zero-based index plus 0.5, and the word in column B follows the
    // parity of that same index, so a row that is lost or moved shows up later.
    for (int r = 0; r < manyRows; ++r) {
        worksheet_write_number(second, lxw_row_t(r), 0, r + 0.5, nullptr);
        worksheet_write_string(second, lxw_row_t(r), 1, r % 2 ? "páratlan" : "páros", nullptr);
    }
    // libxlsxwriter writes the file only when the workbook is closed, so nothing can be read
    // before this line.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    auto reader = open(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sheetNames(), QStringList({QStringLiteral("Adatok"), QStringLiteral("Második lap")}));
    const SheetContent content = readSheet(*reader, 0);
    // Row 3 was never written and row 5 has only a styled blank; neither is reported, and row 4
    // keeps its own number.
    EXPECT_EQ(content.rowNumbers, std::vector<int>({1, 2, 4}));
    expectCells(content, {
                             {1, 0, Kind::Text, QStringLiteral("Név")},
                             {1, 6, Kind::Text, QStringLiteral("Szöveg")},
                             {2, 0, Kind::Text, QStringLiteral("Árvíztűrő 😀")},
                             {2, 1, Kind::Number, QStringLiteral("1000000"), 1000000},
                             {2, 2, Kind::Date, QStringLiteral("2024-02-29"), 45351, at(2024, 2, 29)},
                             {2, 3, Kind::Date, QStringLiteral("2024-01-31 13:45:10"),
                              45322 + (13 * 3600 + 45 * 60 + 10) / 86400.0, at(2024, 1, 31, 13, 45, 10)},
                             {2, 4, Kind::Boolean, QStringLiteral("TRUE"), 1},
                             {2, 5, Kind::Number, QStringLiteral("2000000"), 2000000},
                             {2, 6, Kind::Text, QStringLiteral("ab")},
                             {4, 1, Kind::Number, QStringLiteral("1,234.50"), 1234.5},
                             {4, 2, Kind::Number, QStringLiteral("25.6%"), 0.256},
                             {4, 3, Kind::Number, QStringLiteral("1.23457E+14"), 123456789012345.0},
                             {4, 4, Kind::Boolean, QStringLiteral("FALSE"), 0},
                         });
    EXPECT_EQ(content.cells.count({4, 0}), 0u) << "a styled blank cell is empty";

    // Opens another sheet with the same reader after the first one was read to its end, so nothing
    // of the first sheet may leak into this one.
    const SheetContent many = readSheet(*reader, 1);
    ASSERT_EQ(many.rowNumbers.size(), size_t(manyRows));
    EXPECT_EQ(many.rowNumbers.back(), manyRows);
    // Here r counts from 1: row 1 is index 0 with the value 0.5, hence r - 0.5, and an odd row has
    // an even index. The step 997 is odd, so the samples alternate between the two words.
    for (int r = 1; r <= manyRows; r += 997) {
        EXPECT_DOUBLE_EQ(many.cells.at({r, 0}).number, r - 0.5);
        EXPECT_EQ(many.cells.at({r, 1}).text, r % 2 ? QStringLiteral("páros") : QStringLiteral("páratlan"));
    }
}

// What writers rarely write: rich and phonetic runs, inline strings, error cells, escaped control
// characters, ISO dates, relative targets not named sheetN.xml, both date systems.
TEST(SheetReader, xlsxPartsBeyondTheCommonWritersReadInBothDateSystems) {
    // Targets come in two forms: with a leading slash the path counts from the package root,
    // without one from the folder of the workbook part. "lapok/../lapok/masodik.xml" must thus be
    // resolved to xl/lapok/masodik.xml.
    const QByteArray workbookRels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rIdA" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/lapok/elso.xml"/>)"
        R"(<Relationship Id="rIdB" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="lapok/../lapok/masodik.xml"/>)"
        R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="szovegek.xml"/>)"
        R"(<Relationship Id="rIdT" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="stilus.xml"/>)"
        R"(</Relationships>)";
    // The workbook part has an unusual name, so it can be found only by following this
    // relationship, not by expecting xl/workbook.xml.
    const QByteArray rootRels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/munkafuzet.xml"/>)"
        R"(</Relationships>)";
    // String 0 must join its formatted runs and keep the blank that begins the second. String 1
    // must leave out the phonetic text in rPh. In string 2, _x000D_ stands for a carriage return,
    // while _x005F_ is an escaped underscore: _x005F_x0041_ therefore gives the plain text _x0041_
    // and not the letter A.
    const QByteArray shared =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">)"
        R"(<si><r><rPr><b/></rPr><t>Félkövér</t></r><r><t xml:space="preserve"> és sima</t></r></si>)"
        R"(<si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh></si>)"
        R"(<si><t>első_x000D_
második_x005F_x0041_</t></si></sst>)";
    // The s attribute of a cell counts into cellXfs, not cellStyleXfs: s="1" leads to format 164
    // with its own code, s="2" to number 14, which has no code here and must be known to the
    // reader.
    const QByteArray styles =
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy/mm/dd"/></numFmts>)"
        R"(<cellStyleXfs count="1"><xf numFmtId="0"/></cellStyleXfs>)"
        R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/><xf numFmtId="14"/></cellXfs>)"
        R"(</styleSheet>)";
    // Row 2 starts at column B, so the column must come from the cell reference. In row 4 only the
    // first cell has a reference; the others take the next column each, B to D. C3 holds an ISO
    // date and not a serial, and E3 has a formula with no stored result.
    const QByteArray firstSheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="2"><c r="B2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c><c r="D2" t="s"><v>2</v></c></row>)"
        R"(<row r="3"><c r="A3" t="inlineStr"><is><r><t>be</t></r><r><t>sorolt</t></r></is></c>)"
        R"(<c r="B3" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="C3" t="d" s="1"><v>2024-02-29T06:30:00</v></c>)"
        R"(<c r="E3"><f>SUM(A1:A2)</f></c></row>)"
        R"(<row r="4"><c r="A4" s="2"><v>59</v></c><c s="2"><v>60</v></c><c s="2"><v>61</v></c><c s="1"><v>-1</v></c></row>)"
        R"(</sheetData></worksheet>)";
    // A sheet without rows is valid and has to end at once without an error.
    const QByteArray secondSheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";

    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904 ? "1904" : "1900");
        // The relationships namespace is bound to the prefix rel, not the usual r, so the
        // attribute must be found by namespace. The sheetId values 7 and 3 are out of order: the
        // sheets are numbered by their place in the list.
        const QByteArray workbook =
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
            QByteArray(date1904 ? R"(<workbookPr date1904="1"/>)" : "<workbookPr/>") +
            R"(<sheets><sheet name="Első" sheetId="7" rel:id="rIdA"/><sheet name="Üres" sheetId="3" rel:id="rIdB"/></sheets></workbook>)";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kezi.xlsx"));
        writeZip(path, {{QStringLiteral("_rels/.rels"), rootRels},
                        {QStringLiteral("xl/munkafuzet.xml"), workbook},
                        {QStringLiteral("xl/_rels/munkafuzet.xml.rels"), workbookRels},
                        {QStringLiteral("xl/szovegek.xml"), shared},
                        {QStringLiteral("xl/stilus.xml"), styles},
                        {QStringLiteral("xl/lapok/elso.xml"), firstSheet},
                        {QStringLiteral("xl/lapok/masodik.xml"), secondSheet}});
        auto reader = open(path);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->sheetNames(), QStringList({QStringLiteral("Első"), QStringLiteral("Üres")}));
        const SheetContent content = readSheet(*reader, 0);
        EXPECT_EQ(content.rowNumbers, std::vector<int>({2, 3, 4}));
        // The two date systems lie 1462 days apart, 45351 against 43889 for the same 29 February
        // 2024; 6.5 / 24 is the half past six of the cell.
        const double isoSerial = (date1904 ? 43889 : 45351) + 6.5 / 24;
        // These cells are the same in both systems. The last one has a date style but holds -1,
        // which no date can show, so it must come back as a plain number.
        std::vector<Expected> expected = {
            {2, 1, Kind::Text, QStringLiteral("Félkövér és sima")},
            {2, 2, Kind::Text, QStringLiteral("東京")},
            {2, 3, Kind::Text, QStringLiteral("első\r\nmásodik_x0041_")},
            {3, 0, Kind::Text, QStringLiteral("besorolt")},
            {3, 1, Kind::Error, QStringLiteral("#DIV/0!")},
            {3, 2, Kind::Date, QStringLiteral("2024/02/29"), isoSerial, at(2024, 2, 29, 6, 30)},
            {4, 3, Kind::Number, QStringLiteral("-1"), -1},
        };
        // Counted from 1 January 1904 as day 0, serial 59 is 29 February, a real day in that leap
        // year, and 60 is 1 March. The gap exists only in the other system.
        if (date1904) {
            expected.push_back({4, 0, Kind::Date, QStringLiteral("1904-02-29"), 59, at(1904, 2, 29)});
            expected.push_back({4, 1, Kind::Date, QStringLiteral("1904-03-01"), 60, at(1904, 3, 1)});
        } else {
            expected.push_back({4, 0, Kind::Date, QStringLiteral("1900-02-28"), 59, at(1900, 2, 28)});
            // The text shows the day, but dateTime must be invalid since no calendar has it.
            expected.push_back({4, 1, Kind::Date, QStringLiteral("1900-02-29"), 60, QDateTime()});
            expected.push_back({4, 2, Kind::Date, QStringLiteral("1900-03-01"), 61, at(1900, 3, 1)});
        }
        expectCells(content, expected);
        EXPECT_EQ(content.cells.count({3, 4}), 0u) << "a formula without a result is empty";
        EXPECT_TRUE(readSheet(*reader, 1).rowNumbers.empty());
    }
}

TEST(SheetReader, xlsThroughFreeXLGivesTypedCells) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("regi.xls"));
    writeSampleXls(path);
    auto reader = open(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sheetNames(), QStringList({QStringLiteral("Lista"), QStringLiteral("Üres")}));
    const SheetContent content = readSheet(*reader, 0);
    // The second row has values of each kind the sample holds, and the sheet ends there without a
    // blank row being reported.
    EXPECT_EQ(content.rowNumbers, std::vector<int>({1, 2}));
    expectCells(content, {
                             {1, 0, Kind::Text, QStringLiteral("Név")},
                             {2, 0, Kind::Text, QStringLiteral("Árvíztűrő tükörfúrógép")},
                             {2, 1, Kind::Number, QStringLiteral("42"), 42},
                             {2, 2, Kind::Number, QStringLiteral("-1234.5"), -1234.5},
                             {2, 3, Kind::Date, QStringLiteral("2024-02-29"), 45351, at(2024, 2, 29)},
                             {2, 4, Kind::Date, QStringLiteral("2024-01-31 13:45:10"),
                              45322 + (13 * 3600 + 45 * 60 + 10) / 86400.0, at(2024, 1, 31, 13, 45, 10)},
                         });
    EXPECT_TRUE(readSheet(*reader, 1).rowNumbers.empty());
    QString error;
    // The workbook has two sheets, 0 and 1, so 2 is the first index out of range. It must give an
    // error that names the file.
    EXPECT_FALSE(reader->openSheet(2, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("regi.xls"))) << error.toStdString();
}

// FreeXL leaves formula cells empty; the results the workbook keeps for them come through as the
// same workbook saved as .xlsx gives them: numbers, texts, booleans, errors and dates, an empty
// text as no cell, and a row that holds formulas only.
TEST(SheetReader, xlsFormulaCellsGiveTheirSavedResultsAsXlsxDoes) {
    QTemporaryDir dir;
    QString why;
    const QString xls = writeFormulaWorkbook(dir.path(), QStringLiteral("xls"), &why);
    // Without a workbook there is nothing to compare, so the test is skipped with the cause. Once
    // the .xls could be made, a failure to make the .xlsx counts as a real one.
    if (xls.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString xlsx = writeFormulaWorkbook(dir.path(), QStringLiteral("xlsx"), &why);
    ASSERT_FALSE(xlsx.isEmpty()) << why.toStdString();
    auto legacy = open(xls);
    auto current = open(xlsx);
    ASSERT_TRUE(legacy && current);
    const SheetContent fromXls = readSheet(*legacy, 0);
    const SheetContent fromXlsx = readSheet(*current, 0);
    // Row 4 has nothing but formulas: if their results were not filled in, it would be absent from
    // this list.
    EXPECT_EQ(fromXls.rowNumbers, std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(fromXls.rowNumbers, fromXlsx.rowNumbers);
    // The text in row 3 ends with a blank that must be kept; trimming is not the reader's task.
    expectCells(fromXls, {
                             {2, 3, Kind::Number, QStringLiteral("20"), 20},
                             {2, 4, Kind::Text, QStringLiteral("árvíz tükör")},
                             {2, 5, Kind::Boolean, QStringLiteral("TRUE"), 1},
                             {2, 6, Kind::Error, QStringLiteral("#DIV/0!")},
                             {2, 7, Kind::Date, QStringLiteral("2024-02-29"), 45351, at(2024, 2, 29)},
                             {3, 3, Kind::Number, QStringLiteral("5.25"), 5.25},
                             {3, 4, Kind::Text, QStringLiteral("KÖRTE")},
                             {3, 5, Kind::Boolean, QStringLiteral("FALSE"), 0},
                             {3, 6, Kind::Error, QStringLiteral("#N/A")},
                             {3, 8, Kind::Text, QStringLiteral("Árvíz Árvíz Árvíz ")},
                             {4, 3, Kind::Number, QStringLiteral("12.5"), 12.5},
                         });
    EXPECT_EQ(fromXls.cells.count({2, 8}), 0u); // ="" shows nothing
    // Cell by cell the same kinds and values as the .xlsx (whose numbers show their formats).
    EXPECT_EQ(fromXls.cells.size(), fromXlsx.cells.size());
    // Inside the loop at is the position of the cell and hides the at() helper above.
    for (const auto& [at, cell] : fromXlsx.cells) {
        SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(at.first).arg(at.second).toStdString());
        const auto it = fromXls.cells.find(at);
        ASSERT_NE(it, fromXls.cells.end());
        EXPECT_EQ(it->second.kind, cell.kind);
        EXPECT_DOUBLE_EQ(it->second.number, cell.number);
        EXPECT_EQ(it->second.dateTime, cell.dateTime);
        // The text of numbers and dates follows the cell format and may differ between the two
        // readers, so only their values are compared.
        if (cell.kind != Kind::Number && cell.kind != Kind::Date) {
            EXPECT_EQ(it->second.text, cell.text);
        }
    }
}

// Every broken input ends in an error that names the file and says what is wrong.
TEST(SheetReader, damagedOrForeignFilesGiveAClearError) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("jo.xlsx"));
    {
        lxw_workbook* book = workbook_new(QFile::encodeName(good).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        // The intact workbook serves twice: cut to half its length, and whole with a limit that it
        // breaks.
        for (int r = 0; r < 2000; ++r) {
            worksheet_write_number(sheet, lxw_row_t(r), 0, r * 1.5, nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 1, "szöveg", nullptr);
        }
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();
    const QByteArray contentRels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(</Relationships>)";
    const QByteArray workbook =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheets><sheet name="Lap" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const auto sheetWith = [](const QByteArray& data) {
        return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
               data + "</sheetData></worksheet>";
    };

    // failsAtOpen tells where the error has to come from: true when no reader may be returned,
    // false when the file opens and the error comes only from openSheet() or nextRow(). Limits
    // other than the defaults change how the loop below opens the file.
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        const char* reason; // a part of the error text
        bool failsAtOpen = true;
        XlsxLimits limits = {};
    };
    // The writer is called only in the loop at the end, long after the argument is gone, so it
    // holds its own copy of the data.
    const auto bytes = [](QByteArray data) {
        return [data](const QString& path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(data);
        };
    };
    // Wraps one sheet in a small but complete workbook. A null QByteArray leaves the sheet part
    // out of the zip, while the relationship still points to it. The sheet is copied into the
    // writer; workbook and contentRels are captured by reference and have to live until the loop
    // has run.
    const auto parts = [&](QByteArray sheet) {
        return [&, sheet](const QString& path) {
            std::vector<std::pair<QString, QByteArray>> list = {
                {QStringLiteral("xl/workbook.xml"), workbook},
                {QStringLiteral("xl/_rels/workbook.xml.rels"), contentRels}};
            if (!sheet.isNull())
                list.push_back({QStringLiteral("xl/worksheets/sheet1.xml"), sheet});
            writeZip(path, list);
        };
    };
    // The repeated row has 26 bytes, so 60000 of them make about 1.56 million, above this
    // threshold of 1048576. The ratio check therefore takes effect without the test having to
    // write a huge file.
    XlsxLimits bombLimits;
    bombLimits.ratioCheckFrom = 1 << 20;
    // With room for no string at all, the one text of the intact workbook is enough to break the
    // limit. The error is expected after opening, when the sheet is read.
    XlsxLimits fewStrings;
    fewStrings.maxSharedStrings = 0;
    // The cases go from outside inwards: content that is no workbook, a cut zip, a container whose
    // parts do not fit, and sheets with faulty XML or values. Column XFE is number 16385, one past
    // XFD, the last column of an .xlsx sheet.
    std::vector<Case> cases = {
        {"ures.xlsx", bytes({}), "empty"},
        {"szoveg.xlsx", bytes("Név;Összeg\r\nAlma;12\r\n"), "neither an .xlsx nor an .xls"},
        {"csonka.xlsx", bytes(goodBytes.left(goodBytes.size() / 2)), "zip"},
        {"titkos.xlsx", writeEncryptedLookingFile, "encrypted"},
        {"nincslap.xlsx", parts(QByteArray()), "xl/worksheets/sheet1.xml is missing", false},
        {"csonkalap.xlsx", parts("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>12"), "ends too early",
         false},
        {"rossz.xlsx", parts(sheetWith("<row r=\"1\"><c r=\"A1\"><v>12</row>")), "no valid XML", false},
        {"nemszam.xlsx", parts(sheetWith("<row r=\"1\"><c r=\"A1\"><v>tizenkettő</v></c></row>")),
         "holds no number", false},
        {"oszlop.xlsx", parts(sheetWith("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")),
         "past the last column", false},
        {"bomba.xlsx", parts(sheetWith(QByteArray("<row><c><v>0</v></c></row>").repeated(60000))), "zip bomb",
         false, bombLimits},
        {"szovegek.xlsx", bytes(goodBytes), "shared-strings table", false, fewStrings},
        {"taplalek.ods",
         [](const QString& path) {
             writeZip(path, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                             {QStringLiteral("content.xml"), "<office:document-content/>"}});
         },
         "OpenDocument"},
        {"nemfuzet.xls", bytes(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0')),
         "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        c.write(path);
        QString error;
        std::unique_ptr<SheetReader> reader;
        // openSheetReader takes no limits, so a case with its own needs XlsxReader directly. Only
        // these two fields are compared: a case that changes another limit would run with the
        // defaults unless it is added to this condition.
        if (c.limits.ratioCheckFrom != XlsxLimits().ratioCheckFrom ||
            c.limits.maxSharedStrings != XlsxLimits().maxSharedStrings) {
            auto xlsx = std::make_unique<XlsxReader>();
            // When open() fails, reader stays null, just as openSheetReader would return it, so
            // the checks below serve both ways.
            if (xlsx->open(path, &error, c.limits))
                reader = std::move(xlsx);
        } else {
            reader = openSheetReader(path, &error);
        }
        EXPECT_EQ(reader == nullptr, c.failsAtOpen) << error.toStdString();
        // If opening failed, the error text from there is kept and nothing is read. Otherwise the
        // sheet is read until nextRow() gives up; the rows before the damage do not matter, so the
        // loop has no body.
        if (reader && reader->openSheet(0, &error)) {
            int row = 0;
            std::vector<SheetCell> cells;
            while (reader->nextRow(&row, &cells, &error)) {
            }
        }
        // A file that is read without complaint leaves the error empty and fails here too, so a
        // case cannot pass by being accepted.
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.name))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason), Qt::CaseInsensitive))
            << error.toStdString();
    }
}
