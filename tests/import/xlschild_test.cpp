/*
 * Checks the reading of .xls files at two levels. The XlsStream tests assemble the child's byte
 * stream by hand and give it to XlsStreamDecoder from memory, with no process involved: a book
 * frame, its sheet names, a sheet frame, rows each followed by their cells, and an end frame. The
 * fault and sheet-switching tests write a real workbook and go through openSheetReader, so the
 * child takes part. Faults are requested through an environment variable, which belongs to the
 * whole process and has to be cleared again.
 */
#include "import/sheetreader.h"
#include "import/xlschild.h"
#include "import/xlsstream.h"
#include "workbookfixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Result = XlsStreamDecoder::Result;

// Lowest byte first: le(42, 4) gives 2A 00 00 00. A size smaller than the value drops the high
// bytes, and 8 is the largest size the shift allows.
QByteArray le(uint64_t value, int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(value >> (8 * i)));
    return bytes;
}

// A tag byte, the payload length in four bytes, then the payload, so an empty frame takes five
// bytes. The length is always right here; cases that need a wrong one spell out the tag and length
// themselves.
QByteArray frame(char tag, const QByteArray& payload) {
    return tag + le(uint64_t(payload.size()), 4) + payload;
}

// The date system is an int rather than a bool so that a case can send 2. The sheet count
// announces how many name frames follow.
QByteArray book(int date1904, uint32_t sheets) {
    return frame('B', le(uint64_t(date1904), 1) + le(sheets, 4));
}
QByteArray sheet(uint32_t rows, uint32_t columns) {
    return frame('S', le(rows, 4) + le(columns, 2));
}
// The index counts from 0, while the decoder reports row numbers from 1. The second value is the
// number of cell frames that follow, not the width of the row.
QByteArray row(uint32_t index, uint32_t cells) {
    return frame('R', le(index, 4) + le(cells, 2));
}
// Type 1 carries a four-byte whole number, 2 an eight-byte fraction, 3 text and 4 a date written
// as text.
QByteArray cell(uint32_t column, int type, const QByteArray& value) {
    return frame('C', le(column, 2) + le(uint64_t(type), 1) + value);
}
QByteArray text(uint32_t column, const QByteArray& value) {
    return cell(column, 3, value);
}
const QByteArray sheetEnd = frame('Z', {});

// These constants are initialised in the order they stand, so goodStream has to stay below the
// pieces it is joined from.
const QByteArray names = frame('N', "Lista") + frame('N', "Üres");
// Row index 1 is left out, and the first row fills only columns 0 and 3, so both kinds of gap
// occur. The long hexadecimal value is the bit pattern of the double -3.14.
const QByteArray goodRows = row(0, 2) + text(0, "Név") + cell(3, 1, le(42, 4)) + row(2, 2) +
                            cell(1, 2, le(0xC0091EB851EB851FULL, 8)) + cell(2, 4, "2024-02-29");
const QByteArray goodStream = book(0, 2) + names + sheet(3, 4) + goodRows + sheetEnd;

struct Decoded {
    Result result = Result::Ok; // the first answer that is not Ok, End when all went well
    QStringList sheetNames;
    std::vector<std::vector<SheetCell>> rows;
    std::vector<int> rowNumbers;
    // Copied after every outcome, but the tests look at it only when the result is Failure.
    XlsStreamDecoder::Failed failure;
};

// Decodes a workbook listing and then one sheet, as the reader does.
Decoded decode(const QByteArray& bytes) {
    XlsMemorySource source(bytes);
    XlsStreamDecoder decoder(source);
    Decoded out;
    bool date1904 = false;
    unsigned rows = 0, columns = 0;
    out.result = decoder.readBook(&date1904, &out.sheetNames);
    if (out.result == Result::Ok)
        out.result = decoder.readSheet(&rows, &columns);
    // The first answer other than Ok skips or ends the reading, and rows decoded before it are
    // kept. Only one sheet is read, even when the book lists two.
    while (out.result == Result::Ok) {
        int number = 0;
        std::vector<SheetCell> cells;
        out.result = decoder.readRow(&number, &cells);
        if (out.result == Result::Ok) {
            out.rows.push_back(cells);
            out.rowNumbers.push_back(number);
        }
    }
    out.failure = decoder.failure();
    return out;
}

TEST(XlsStream, wellFormedStreamDecodesToRowsWithGaps) {
    const Decoded d = decode(goodStream);
    ASSERT_EQ(d.result, Result::End);
    EXPECT_EQ(d.sheetNames, QStringList({QStringLiteral("Lista"), QStringLiteral("Üres")}));
    // Indexes 0 and 2 come out as 1 and 3; the missing row is skipped, not delivered empty.
    EXPECT_EQ(d.rowNumbers, std::vector<int>({1, 3}));
    ASSERT_EQ(d.rows.size(), 2u);
    // A row reaches as far as its last filled column: column 3 makes four cells, with the gap
    // filled by Empty ones. The next row ends at column 2 and has three, though the sheet is four
    // wide.
    ASSERT_EQ(d.rows[0].size(), 4u);
    EXPECT_EQ(d.rows[0][0].text, QStringLiteral("Név"));
    EXPECT_EQ(d.rows[0][1].kind, SheetCell::Kind::Empty);
    EXPECT_EQ(d.rows[0][3].number, 42);
    ASSERT_EQ(d.rows[1].size(), 3u);
    EXPECT_EQ(d.rows[1][1].text, QStringLiteral("-3.14"));
    EXPECT_EQ(d.rows[1][2].kind, SheetCell::Kind::Date);
    // The text 2024-02-29 has become the same day number that writeSampleXls stores for that date.
    EXPECT_EQ(d.rows[1][2].number, 45351);

    // A failure frame may come where the sheet frame is due. Its code is signed: -8 travels as F8
    // FF FF FF and has to come back as -8.
    const Decoded failed = decode(book(0, 2) + names + frame('F', le(1, 1) + le(uint32_t(-8), 4)));
    EXPECT_EQ(failed.result, Result::Failure);
    EXPECT_EQ(failed.failure.kind, xlsstream::FailureKind::FreeXL);
    EXPECT_EQ(failed.failure.code, -8);
}

// Whatever the other end sends, the decoder answers Broken rather than trusting it.
TEST(XlsStream, cutShortOrGarbledStreamsAreRefused) {
    // Tries each shorter length, from no bytes at all to one byte missing, so cuts exactly between
    // two frames are covered too. Running out of bytes must not pass for the end of the sheet.
    for (qsizetype size = 0; size < goodStream.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(decode(goodStream.left(size)).result, Result::Broken);
    }
    // Valid up to where the first row is due. The sheet has 3 rows and 4 columns, so row index 3
    // and column 4 are the first ones out of range.
    const QByteArray start = book(0, 2) + names + sheet(3, 4);
    // Where a case closes with sheetEnd, the stream does not simply run out, so Broken has to come
    // from the rule named. The two length cases send no payload, so the decoder cannot count on
    // the announced bytes arriving.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"payload over the cap", start + 'R' + le(xlsstream::maxPayload + 1, 4)},
        {"payload length near 4 GB", start + 'C' + le(0xFFFFFFFFu, 4)},
        {"unknown frame", start + frame('X', "") + sheetEnd},
        {"no book first", sheet(3, 4) + goodRows + sheetEnd},
        {"date system neither", book(2, 2) + names + sheet(3, 4) + sheetEnd},
        {"book with a byte too many", frame('B', le(0, 1) + le(2, 4) + "x") + names + sheet(3, 4) + sheetEnd},
        {"more sheets than can be", book(0, xlsstream::maxSheets + 1) + names + sheet(3, 4) + sheetEnd},
        {"a name missing", book(0, 3) + names + sheet(3, 4) + sheetEnd},
        {"too many rows", book(0, 2) + names + sheet(xlsstream::maxRows + 1, 4) + sheetEnd},
        {"too many columns", book(0, 2) + names + sheet(3, xlsstream::maxColumns + 1) + sheetEnd},
        {"row past the sheet", start + row(3, 1) + text(0, "a") + sheetEnd},
        {"row twice", start + row(1, 1) + text(0, "a") + row(1, 1) + text(0, "b") + sheetEnd},
        {"rows out of order", start + row(2, 1) + text(0, "a") + row(0, 1) + text(0, "b") + sheetEnd},
        {"row without cells", start + row(0, 0) + sheetEnd},
        {"row with more cells than columns", start + row(0, 5) + text(0, "a") + sheetEnd},
        {"fewer cells than announced", start + row(0, 2) + text(0, "a") + sheetEnd},
        {"column past the sheet", start + row(0, 1) + text(4, "a") + sheetEnd},
        {"columns out of order", start + row(0, 2) + text(3, "a") + text(1, "b") + sheetEnd},
        {"column twice", start + row(0, 2) + text(1, "a") + text(1, "b") + sheetEnd},
        {"unknown cell type", start + row(0, 1) + cell(0, 9, "x") + sheetEnd},
        {"whole number cut short", start + row(0, 1) + cell(0, 1, le(1, 3)) + sheetEnd},
        {"fraction too long", start + row(0, 1) + cell(0, 2, le(1, 8) + "x") + sheetEnd},
        {"cell header cut short", start + row(0, 1) + frame('C', le(0, 2)) + sheetEnd},
        {"sheet end with a payload", start + frame('Z', "x")},
        {"failure of an unknown kind", start + frame('F', le(9, 1) + le(1, 4))},
        {"failure cut short", start + frame('F', le(1, 1) + le(1, 2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.bytes).result, Result::Broken);
    }
}

class XlsChildFault : public ::testing::Test {
protected:
    // Runs even when a fatal assertion has ended the test early, so neither the fault nor the
    // short time limit reaches later tests.
    void TearDown() override {
        qunsetenv("VELMOR_XLS_CHILD_FAULT");
        xlsChildLimits() = XlsChildLimits();
    }
};

// A child that crashes or loops costs the program nothing but an error that names the file; the
// next workbook reads as ever.
TEST_F(XlsChildFault, crashOrHangOfTheChildIsADamagedFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serult.xls"));
    writeSampleXls(path);
    // The hang case has to wait this limit out, so it is kept short. It also applies to the
    // ordinary read at the end of the test, which must finish within it.
    xlsChildLimits().seconds = 2;
    const struct {
        const char* fault;
        bool failsAtOpen;
        const char* reason;
    } cases[] = {
        {"crash-at-open", true, "its records do not hold together"},
        {"crash-in-rows", false, "its records do not hold together"},
        {"hang", true, "reading it does not come to an end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Set before the reader is opened, because a child process gets its environment when it
        // starts.
        qputenv("VELMOR_XLS_CHILD_FAULT", c.fault);
        QString error;
        std::unique_ptr<SheetReader> reader = openSheetReader(path, &error);
        // Checks both directions: no reader when the fault strikes at opening, and a usable one
        // when it strikes later.
        ASSERT_EQ(reader == nullptr, c.failsAtOpen) << error.toStdString();
        if (reader) {
            ASSERT_TRUE(reader->openSheet(0, &error)) << error.toStdString();
            int row = 0;
            std::vector<SheetCell> cells;
            EXPECT_TRUE(reader->nextRow(&row, &cells, &error)) << "the row sent before the crash";
            EXPECT_FALSE(reader->nextRow(&row, &cells, &error));
            // Once the child is gone the whole reader is finished, so another sheet cannot be
            // opened either. The error checked below is the one left after this call.
            EXPECT_FALSE(reader->openSheet(1, &error));
        }
        EXPECT_TRUE(error.contains(QStringLiteral("serult.xls"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    // Cleared here and not left to TearDown, since the next reader has to start a child without
    // the fault.
    qunsetenv("VELMOR_XLS_CHILD_FAULT");
    QString error;
    std::unique_ptr<SheetReader> reader = openSheetReader(path, &error);
    ASSERT_NE(reader, nullptr) << error.toStdString();
    ASSERT_TRUE(reader->openSheet(0, &error));
    int row = 0;
    std::vector<SheetCell> cells;
    EXPECT_TRUE(reader->nextRow(&row, &cells, &error));
}

// The child answers sheet requests in turn: leaving a sheet half read and going to another, and
// back, gives each sheet whole.
TEST(XlsChild, switchingSheetsMidwayReadsEachWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("regi.xls"));
    writeSampleXls(path);
    QString error;
    std::unique_ptr<SheetReader> reader = openSheetReader(path, &error);
    ASSERT_NE(reader, nullptr) << error.toStdString();
    // Opens the sheet and takes rows until there are most of them or the reader stops. The count
    // is tested first, so no row beyond the limit is fetched.
    const auto rowsOf = [&](int sheet, int most) {
        std::vector<int> numbers;
        EXPECT_TRUE(reader->openSheet(sheet, &error)) << error.toStdString();
        int row = 0;
        std::vector<SheetCell> cells;
        while (int(numbers.size()) < most && reader->nextRow(&row, &cells, &error))
            numbers.push_back(row);
        // nextRow returns false both at the end and on failure; an empty error shows it was the
        // end.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return numbers;
    };
    // Leaves the second row of the sheet unread. If it were still in the pipe it would turn up in
    // the next call, where the empty sheet has to give no rows.
    EXPECT_EQ(rowsOf(0, 1), std::vector<int>({1}));
    EXPECT_EQ(rowsOf(1, 10), std::vector<int>());
    EXPECT_EQ(rowsOf(0, 1), std::vector<int>({1}));
    // Reopening the sheet that is already open starts again at row 1 instead of going on with row
    // 2.
    EXPECT_EQ(rowsOf(0, 10), std::vector<int>({1, 2}));
}

} // namespace
