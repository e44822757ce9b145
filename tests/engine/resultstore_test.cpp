/*
 * Exercises a column store that is filled row by row and read back by row and column, and the
 * Field objects that turn its raw values into typed values and text. The store tests share one
 * pattern: reset with the column kinds, put one value or null in each column, finish the row, then
 * compare with values recomputed from the row number. Row counts are multiples of the chunk size
 * plus a few, so that full chunks and a partly filled last one are both covered. The Field tests
 * store scaled integers and encoded dates, and switch the default locale, which is state shared by
 * the whole process.
 */
#include "engine/field.h"
#include "engine/resultstore.h"
#include "engine/temporal.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <thread>

TEST(ResultStore, keepsValuesAndNullsAcrossChunkBoundaries) {
    ResultStore s;
    s.reset({StoreKind::Int16, StoreKind::Int32, StoreKind::Int64, StoreKind::Double, StoreKind::Text,
             StoreKind::Binary});
    const qsizetype rows = ResultStore::rowsPerChunk * 2 + 7;
    for (qsizetype r = 0; r < rows; ++r) {
        // Rows 3, 8, 13 and so on are null in every column. A null is appended like a value, since
        // each column needs exactly one entry before the row is finished.
        const bool nullRow = r % 5 == 3;
        if (nullRow) {
            for (int c = 0; c < 6; ++c)
                s.appendNull(c);
        } else {
            s.appendInt(0, int16_t(r % 30000));
            s.appendInt(1, -int32_t(r));
            // From row 1 on this no longer fits in 32 bits, so a column that lost its upper half
            // would show up.
            s.appendInt(2, int64_t(r) * 10000000000LL);
            s.appendDouble(3, r + 0.25);
            const QByteArray t = QStringLiteral("sor %1 árvíztűrő").arg(r).toUtf8();
            s.appendBytes(4, t.constData(), size_t(t.size()));
            // Lengths run from 0 to 3, and the first byte is zero, so the length has to be passed
            // along and cannot be found by looking for a terminator. Row 4 stores an empty value,
            // which must stay distinct from null.
            s.appendBytes(5, "\0\1\2", r % 4);
        }
        s.finishRow();
    }
    ASSERT_EQ(s.rowCount(), rows);
    // Picks the first row, an all-null one, the two rows on either side of the first chunk
    // boundary, one a little further into the second chunk, and the last row in the partly filled
    // third chunk.
    for (qsizetype r : {qsizetype(0), qsizetype(3), ResultStore::rowsPerChunk - 1, ResultStore::rowsPerChunk,
                        ResultStore::rowsPerChunk + 3, rows - 1}) {
        SCOPED_TRACE(r);
        if (r % 5 == 3) {
            for (int c = 0; c < 6; ++c)
                EXPECT_TRUE(s.isNull(r, c));
            // Reading a null as text gives an empty string, so only isNull tells the two apart.
            EXPECT_EQ(s.textAt(r, 4), QString());
            continue;
        }
        for (int c = 0; c < 6; ++c)
            EXPECT_FALSE(s.isNull(r, c));
        EXPECT_EQ(s.intAt(r, 0), r % 30000);
        EXPECT_EQ(s.intAt(r, 1), -r);
        EXPECT_EQ(s.intAt(r, 2), int64_t(r) * 10000000000LL);
        EXPECT_DOUBLE_EQ(s.doubleAt(r, 3), r + 0.25);
        EXPECT_EQ(s.textAt(r, 4), QStringLiteral("sor %1 árvíztűrő").arg(r));
        EXPECT_EQ(s.bytesAt(r, 5).size(), size_t(r % 4));
    }
}

// Rows written whole in place (as the Firebird fetch does) read back the same as rows appended
// value by value, across chunk boundaries, with nulls in every kind, with some rows appended the
// other way in between, and again after the store is reused for the next piece of a result.
TEST(ResultStore, wholeRowsWrittenInPlaceReadBackLikeAppendedOnes) {
    const std::vector<StoreKind> kinds{StoreKind::Int16,  StoreKind::Int32, StoreKind::Int64,
                                       StoreKind::Double, StoreKind::Text,  StoreKind::Binary};
    const qsizetype rows = ResultStore::rowsPerChunk * 2 + 7;
    // Shifts the null by one column from row to row: row 7 is null in column 0, row 6 in column 1,
    // row 5 in column 2. Rows such as 1 and 8 have no null, because that would need a column 6.
    auto isNull = [](qsizetype r, int c) { return (r + c) % 7 == 0; };
    auto text = [](qsizetype r) { return QStringLiteral("sor %1 árvíztűrő").arg(r).toUtf8(); };
    ResultStore appended, inPlace;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Only the text column declares a size. Its values fit in the 40 bytes: row 1234 takes 22
        // bytes in UTF-8, as four of the letters need two bytes each.
        appended.reset(kinds, {0, 0, 0, 0, 40, 0});
        inPlace.reset(kinds, {0, 0, 0, 0, 40, 0});
        for (qsizetype r = 0; r < rows; ++r) {
            const QByteArray t = text(r);
            for (int c = 0; c < 6; ++c) {
                if (isNull(r, c)) {
                    appended.appendNull(c);
                    continue;
                }
                switch (c) {
                case 0:
                    // The remainder keeps the value below 30000, inside the 16-bit range, however
                    // many rows there are.
                    appended.appendInt(c, int16_t(r % 30000));
                    break;
                case 1:
                    appended.appendInt(c, -int32_t(r));
                    break;
                case 2:
                    appended.appendInt(c, int64_t(r) * 10000000000LL);
                    break;
                case 3:
                    appended.appendDouble(c, r + 0.25);
                    break;
                case 4:
                    appended.appendBytes(c, t.constData(), size_t(t.size()));
                    break;
                default:
                    appended.appendBytes(c, "\0\1\2", size_t(r % 4));
                    break;
                }
            }
            appended.finishRow();
            // Row 999 and each thousandth after it go in through the append calls, all null,
            // between rows written in place. Both ways have to leave the columns at the same row
            // position, or the later rows would be read back shifted.
            if (r % 1000 == 999) { // now and then a row the other way
                for (int c = 0; c < 6; ++c)
                    inPlace.appendNull(c);
                inPlace.finishRow();
                continue;
            }
            // The position returned here is handed to each put call of this row. The row is then
            // closed by the same finishRow as an appended one.
            const qsizetype at = inPlace.beginRow();
            for (int c = 0; c < 6; ++c) {
                if (isNull(r, c)) {
                    inPlace.putNull(c, at);
                    continue;
                }
                switch (c) {
                case 0:
                    inPlace.putInt16(c, at, int16_t(r % 30000));
                    break;
                case 1:
                    inPlace.putInt32(c, at, -int32_t(r));
                    break;
                case 2:
                    inPlace.putInt64(c, at, int64_t(r) * 10000000000LL);
                    break;
                case 3:
                    inPlace.putDouble(c, at, r + 0.25);
                    break;
                case 4:
                    inPlace.putBytes(c, at, t.constData(), size_t(t.size()));
                    break;
                default:
                    inPlace.putBytes(c, at, "\0\1\2", size_t(r % 4));
                    break;
                }
            }
            inPlace.finishRow();
        }
        ASSERT_EQ(inPlace.rowCount(), rows);
        for (qsizetype r = 0; r < rows; ++r) {
            const bool otherWay = r % 1000 == 999;
            for (int c = 0; c < 6; ++c) {
                // Rows that went in the other way are null in all six columns whatever the pattern
                // says, and they hold nothing to compare with the appended store, so the loop
                // skips their values.
                ASSERT_EQ(inPlace.isNull(r, c), otherWay || isNull(r, c)) << r << "/" << c;
                if (otherWay)
                    continue;
                // Columns 0 to 2 are the integer kinds and are all read through intAt, column 3 is
                // the double, and the text and binary columns are compared as raw bytes.
                if (c < 3)
                    ASSERT_EQ(inPlace.intAt(r, c), appended.intAt(r, c)) << r << "/" << c;
                else if (c == 3)
                    ASSERT_EQ(inPlace.doubleAt(r, c), appended.doubleAt(r, c)) << r;
                else
                    ASSERT_EQ(inPlace.bytesAt(r, c), appended.bytesAt(r, c)) << r << "/" << c;
            }
        }
    }
}

// Byte columns with and without a declared size, values shorter and longer than it, over three
// chunks and again after the store is reused for the next piece of a result.
TEST(ResultStore, byteValuesSurviveAnyDeclaredSize) {
    ResultStore s;
    const std::vector<StoreKind> kinds{StoreKind::Text, StoreKind::Text, StoreKind::Binary,
                                       StoreKind::LongText};
    // One size per column: none for the first and last, 3 bytes that most values exceed, and 40
    // bytes that some fit and others do not.
    const std::vector<size_t> declared{0, 3, 40, 0};
    auto value = [](qsizetype r, int c) {
        // Lengths 0..99, now and then far beyond the declared size.
        return QByteArray(int((r * 7 + c * 13) % 100), char('a' + (r + c) % 26));
    };
    const qsizetype rows = ResultStore::rowsPerChunk * 2 + 11;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.reset(kinds, declared);
        for (qsizetype r = 0; r < rows; ++r) {
            for (int c = 0; c < 4; ++c) {
                if ((r + c) % 9 == 0) {
                    s.appendNull(c);
                    continue;
                }
                const QByteArray v = value(r, c);
                s.appendBytes(c, v.constData(), size_t(v.size()));
            }
            s.finishRow();
        }
        ASSERT_EQ(s.rowCount(), rows);
        for (qsizetype r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c) {
                const bool null = (r + c) % 9 == 0;
                // Has to be checked apart from the bytes, since a null and an empty value both
                // compare equal to an empty array below.
                ASSERT_EQ(s.isNull(r, c), null) << r << "/" << c;
                const QByteArray expected = null ? QByteArray() : value(r, c);
                const std::string_view got = s.bytesAt(r, c);
                ASSERT_EQ(QByteArray(got.data(), qsizetype(got.size())), expected) << r << "/" << c;
            }
        EXPECT_GT(s.memoryUsed(), size_t(0));
    }
}

// Values that fit the declared size are written once: the first value stays where it was put
// while the rest of its chunk is filled.
TEST(ResultStore, valuesWithinTheDeclaredSizeAreNeverMoved) {
    ResultStore s;
    s.reset({StoreKind::Text}, {24});
    s.appendBytes(0, "first", 5);
    s.finishRow();
    // Keeps the address, not the text, of the first value. It is taken before the other rows are
    // added so that a later move of the bytes can be noticed.
    const char* where = s.bytesAt(0, 0).data();
    const QByteArray full(24, 'x');
    // Starts at 1 because row 0 is already in, so the loop ends with the chunk exactly full and no
    // second one begun. Each value uses all 24 declared bytes, the largest amount that still
    // counts as fitting.
    for (qsizetype r = 1; r < ResultStore::rowsPerChunk; ++r) {
        s.appendBytes(0, full.constData(), size_t(full.size()));
        s.finishRow();
    }
    // Both sides are plain pointers, so this compares addresses. The next line compares the
    // contents.
    EXPECT_EQ(s.bytesAt(0, 0).data(), where);
    EXPECT_EQ(s.bytesAt(0, 0), "first");
    EXPECT_EQ(s.bytesAt(ResultStore::rowsPerChunk - 1, 0), std::string_view(full.constData(), 24));
}

// A reader on another thread checks every finished row while a writer adds more: byte columns
// without a declared size grow their arenas and the chunk tables grow past their first size, and
// nothing a reader reached may move. Then the store is settled and read once more.
TEST(ResultStore, rowsCanBeReadOnAnotherThreadWhileTheyAreAdded) {
    ResultStore s;
    s.reset({StoreKind::Int32, StoreKind::Text, StoreKind::Binary}, {0, 0, 0});
    // Switched on before the reader thread exists and off again only after it has been joined, so
    // the mode never changes while two threads use the store.
    s.setSharedReads(true);
    const qsizetype rows = ResultStore::rowsPerChunk * 20 + 5; // more chunks than the first table holds
    // The digits of the row number, repeated 0 to 6 times: row 16 gives "1616" and row 14 an empty
    // value.
    auto text = [](qsizetype r) { return QByteArray::number(r).repeated(int(r % 7)); };
    // Plain variables that belong to the reader while it runs. The writer looks at them only after
    // join, which makes the reader's last writes visible.
    qsizetype bad = -1, checked = 0;
    std::thread reader([&] {
        qsizetype next = 0;
        while (next < rows && bad < 0) {
            // Takes the count once and reads only rows below it. A row still being filled is not
            // counted until finishRow, so the reader must not go past this number.
            const qsizetype have = s.rowCount();
            for (; next < have && bad < 0; ++next) {
                // Has to match the writer's rule below. For a null row the text is not compared,
                // but the integer and the length of the binary value still are.
                const bool null = next % 11 == 0;
                if (s.isNull(next, 1) != null || s.intAt(next, 0) != int32_t(next) ||
                    (!null && s.bytesAt(next, 1) !=
                                  std::string_view(text(next).constData(), size_t(text(next).size()))) ||
                    s.bytesAt(next, 2).size() != size_t(next % 300))
                    bad = next;
                ++checked;
            }
        }
    });
    // One byte longer than the longest piece used, as r % 300 stops at 299.
    const QByteArray blob(300, 'b');
    for (qsizetype r = 0; r < rows; ++r) {
        s.appendInt(0, int32_t(r));
        if (r % 11 == 0) {
            s.appendNull(1);
        } else {
            const QByteArray t = text(r);
            s.appendBytes(1, t.constData(), size_t(t.size()));
        }
        s.appendBytes(2, blob.constData(), size_t(r % 300));
        s.finishRow();
    }
    // Must come before the checks: it ends the sharing of the counters and lets the store leave
    // shared mode.
    reader.join();
    EXPECT_EQ(bad, -1) << "row " << bad << " was wrong while it was read";
    // Shows that the reader really went through all rows and did not stop early.
    EXPECT_EQ(checked, rows);
    s.setSharedReads(false);
    // Text is compared here without asking for null, so a row picked for this list must not be one
    // that was stored as null.
    for (qsizetype r : {qsizetype(1), ResultStore::rowsPerChunk * 17 + 3, rows - 1})
        EXPECT_EQ(s.bytesAt(r, 1), std::string_view(text(r).constData(), size_t(text(r).size()))) << r;
}

// Columns large enough that their memory comes in big blocks made ready ahead of the writer:
// when the writer stops, what was made ready and not written is given back, and neither the rows
// written before nor rows appended afterwards may suffer. A column declared far narrower than
// its values, one declared far wider, and fixed-width ones.
TEST(ResultStore, rowsStayWholeWhenTheWriterStopsAndGoesOn) {
    ResultStore s;
    s.reset({StoreKind::Int64, StoreKind::Text, StoreKind::Binary, StoreKind::Int16}, {0, 2, 4000, 0});
    // Row 2 gives "1583815838", ten bytes in a column declared with 2. Each multiple of 41 gives
    // an empty value.
    auto text = [](qsizetype r) { return QByteArray::number(r * 7919).repeated(int(r % 41)); };
    // At most 499 bytes where 4000 are declared, so much of what the declared size asks for stays
    // unused.
    auto blob = [](qsizetype r) { return QByteArray(int(r % 500), char(r % 251)); };
    // Shared by both lambdas and never set back, so a later batch continues the row numbers and
    // each check covers everything written so far.
    qsizetype rows = 0;
    auto add = [&](qsizetype n) {
        // The end is worked out once before the loop, because the loop moves the very counter it
        // is based on.
        for (const qsizetype end = rows + n; rows < end; ++rows) {
            s.appendInt(0, rows * 1000003);
            const QByteArray t = text(rows), b = blob(rows);
            s.appendBytes(1, t.constData(), size_t(t.size()));
            s.appendBytes(2, b.constData(), size_t(b.size()));
            // The cast wraps for row numbers above 32767, so 40000 is stored as -25536. The check
            // applies the same cast to its expected value.
            s.appendInt(3, int16_t(rows));
            s.finishRow();
        }
    };
    auto check = [&] {
        for (qsizetype r = 0; r < rows; ++r) {
            const QByteArray t = text(r), b = blob(r);
            ASSERT_EQ(s.intAt(r, 0), r * 1000003) << r;
            ASSERT_EQ(s.bytesAt(r, 1), std::string_view(t.constData(), size_t(t.size()))) << r;
            ASSERT_EQ(s.bytesAt(r, 2), std::string_view(b.constData(), size_t(b.size()))) << r;
            ASSERT_EQ(s.intAt(r, 3), int16_t(r)) << r;
        }
    };
    // A long run, then only three rows, then another long run. The short one makes the writer stop
    // again almost at once, and the last shows that appending still works after two stops.
    for (qsizetype n : {ResultStore::rowsPerChunk * 30 + 17, qsizetype(3), ResultStore::rowsPerChunk * 9}) {
        add(n);
        s.finishWriting();
        check();
    }
    EXPECT_EQ(s.rowCount(), rows);
}

TEST(Field, textOfEachKindFollowsTheDataSetRules) {
    ResultStore s;
    s.reset({StoreKind::Int64, StoreKind::Int64, StoreKind::Int32, StoreKind::Int64, StoreKind::Int16,
             StoreKind::Double, StoreKind::Int32});
    // Fixed-point numbers are stored as whole numbers without their scale: -1250 with scale 2
    // stands for -12.50.
    s.appendInt(0, -1250);                                  // NUMERIC(15,2) -12.50
    s.appendInt(1, std::numeric_limits<int64_t>::max());    // BIGINT
    s.appendInt(2, temporal::fromDate(QDate(2024, 1, 31))); // DATE
    s.appendInt(3, temporal::fromDateTime(QDate(2024, 1, 31), QTime(13, 45, 0, 123)));
    s.appendInt(4, 1);                                  // BOOLEAN
    s.appendDouble(5, 0.1 + 0.2);                       // DOUBLE
    s.appendInt(6, temporal::fromTime(QTime(7, 5, 9))); // TIME
    s.finishRow();
    // The fields are given the address of this row number, and asString and value take no row of
    // their own. decimalTextAt is told its row instead.
    const qsizetype cur = 0;
    auto def = [](DataType t, StoreKind k, int scale = 0) {
        FieldDef d;
        d.name = QStringLiteral("F");
        d.dataType = t;
        d.storeKind = k;
        d.scale = scale;
        // A value counts as exact only when it has decimals, so the plain double and the integer
        // fields below are built with this off.
        d.exact = scale > 0;
        return d;
    };
    QLocale::setDefault(QLocale::c());
    const Field numeric(def(DataType::Float, StoreKind::Int64, 2), 0, &s, &cur);
    // The display text drops the trailing zero, while the decimal text keeps as many digits as the
    // scale says.
    EXPECT_EQ(numeric.asString(), QStringLiteral("-12.5"));
    EXPECT_EQ(numeric.decimalTextAt(0), QStringLiteral("-12.50"));
    EXPECT_DOUBLE_EQ(numeric.asFloat(), -12.5);
    const Field big(def(DataType::Largeint, StoreKind::Int64), 1, &s, &cur);
    // The largest 64-bit integer has no exact double, the nearest being one higher, so a detour
    // through floating point would change the last digit.
    EXPECT_EQ(big.asString(), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(big.value().toLongLong(), std::numeric_limits<int64_t>::max());
    const Field date(def(DataType::Date, StoreKind::Int32), 2, &s, &cur);
    EXPECT_EQ(date.asString(), QStringLiteral("2024.01.31"));
    EXPECT_EQ(date.value().toDate(), QDate(2024, 1, 31));
    const Field stamp(def(DataType::DateTime, StoreKind::Int64), 3, &s, &cur);
    // The text stops at seconds, but the typed value still carries the 123 milliseconds.
    EXPECT_EQ(stamp.asString(), QStringLiteral("2024.01.31 13:45:00"));
    EXPECT_EQ(stamp.value().toDateTime().time(), QTime(13, 45, 0, 123));
    const Field flag(def(DataType::Boolean, StoreKind::Int16), 4, &s, &cur);
    EXPECT_EQ(flag.asString(), QStringLiteral("True"));
    const Field dbl(def(DataType::Float, StoreKind::Double), 5, &s, &cur);
    // The stored sum is slightly above 0.3 in binary, about 0.30000000000000004, and the text must
    // not show that tail.
    EXPECT_EQ(dbl.asString(), QStringLiteral("0.3"));
    const Field time(def(DataType::Time, StoreKind::Int32), 6, &s, &cur);
    EXPECT_EQ(time.asString(), QStringLiteral("07:05:09"));

    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // The same Field object now answers with a comma, so the locale is looked up when the text is
    // made and not when the field is built.
    EXPECT_EQ(numeric.asString(), QStringLiteral("-12,5"));
    EXPECT_EQ(numeric.decimalTextAt(0), QStringLiteral("-12.50")); // scripts always use "."
    // The default locale outlives the test, so it is set to C again to keep later tests from
    // seeing decimal commas.
    QLocale::setDefault(QLocale::c());
}

TEST(Field, displayWidthsAndFormatsDefaultByType) {
    // The size decides the width just for the two string types. The others pass 0 and get a fixed
    // width for their type.
    const struct {
        DataType type;
        int size;
        int width;
    } cases[] = {{DataType::String, 40, 40}, {DataType::FixedChar, 4, 4}, {DataType::Smallint, 0, 6},
                 {DataType::Integer, 0, 11}, {DataType::Word, 0, 5},      {DataType::Largeint, 0, 15},
                 {DataType::Float, 0, 10},   {DataType::BCD, 0, 10},      {DataType::Boolean, 0, 5},
                 {DataType::Date, 0, 10},    {DataType::Time, 0, 10},     {DataType::DateTime, 0, 18},
                 {DataType::Memo, 0, 10},    {DataType::Blob, 0, 10}};
    ResultStore s;
    // No row is current and the store has no columns yet, so the width has to come from the
    // definition alone.
    const qsizetype cur = -1;
    for (const auto& c : cases) {
        FieldDef d;
        d.dataType = c.type;
        d.size = c.size;
        EXPECT_EQ(Field(d, 0, &s, &cur).displayWidth(), c.width) << dataTypeName(c.type).toStdString();
    }

    s.reset({StoreKind::Int64});
    // With scale 2 this is 1234567.89, which the format below shows with grouped thousands and two
    // decimals.
    s.appendInt(0, 123456789);
    s.finishRow();
    FieldDef d;
    d.dataType = DataType::Float;
    d.storeKind = StoreKind::Int64;
    d.exact = true;
    d.scale = 2;
    const qsizetype row = 0;
    Field f(d, 0, &s, &row);
    QLocale::setDefault(QLocale::c());
    f.setDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(f.displayText(), QStringLiteral("1,234,567.89"));
}
