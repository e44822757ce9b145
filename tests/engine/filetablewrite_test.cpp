/*
 * Writes in-memory data sets with writeFileTable, as dBase or Paradox depending on the path's
 * extension, and checks what ends up on disk. Successful writes are read back through FileTable,
 * and for dBase also through shapelib and the dbview program, so that a mistake shared by the
 * writer and the reader can still show. Failing writes must throw an EngineError that names the
 * problem and leave the scratch folder as it was. Each data set is built in a fixed order: add the
 * columns, call start, then append one value per column and finish the row.
 */
#include "filetablefixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Writing.

TEST_F(FileTableTest, WrittenTablesReadBackWithTheirValues) {
    // Both formats must meet the same expectations, so a difference between them shows up under
    // its own trace.
    for (const char* ext : {"dbf", "db"}) {
        SCOPED_TRACE(ext);
        const DataSet d = sampleDataSet();
        const QString path = file(QStringLiteral("out.%1").arg(QLatin1String(ext)));
        writeFileTable(path, d.fields, d.store);
        EXPECT_TRUE(entries().filter(QStringLiteral("~")).isEmpty()) << "no temporary file is left";
        FileTable t;
        t.open(path);
        // The counts are fatal checks because the lines below index rows and fields by fixed
        // numbers.
        ASSERT_EQ(t.recordCount(), 3);
        ASSERT_EQ(t.fields().size(), 7u);
        // No code page was passed to writeFileTable, so this is the one used by default.
        EXPECT_EQ(t.codePage(), QStringLiteral("windows-1250"));
        EXPECT_EQ(valueOf(t, 0, "Name").toString(), kHungarian);
        EXPECT_EQ(valueOf(t, 0, "Qty").toLongLong(), -2147483647LL);
        EXPECT_EQ(valueOf(t, 0, "Big").toLongLong(), 9007199254740993LL);
        EXPECT_DOUBLE_EQ(valueOf(t, 0, "Price").toDouble(), -123456.78);
        // A double could hide a small rounding error, so the exact text is compared as well. The
        // Field points into t's store, so t has to outlive it.
        const Field price(t.fields()[3], 3, &t.store(), nullptr);
        EXPECT_EQ(price.decimalTextAt(0), QStringLiteral("-123456.78")); // exact
        // Compared without tolerance: the digits written to dBase must be enough to give back the
        // very same double.
        EXPECT_EQ(valueOf(t, 0, "Ratio").toDouble(), 0.1);
        EXPECT_EQ(valueOf(t, 0, "Born").toDate(), QDate(1956, 10, 23));
        EXPECT_EQ(valueOf(t, 0, "Active").toBool(), true);
        // The middle row was all nulls; asking isNull matters because a null and a zero or empty
        // value can convert to the same result.
        for (int c = 0; c < 7; ++c)
            EXPECT_TRUE(t.store().isNull(1, c)) << c;
        EXPECT_EQ(valueOf(t, 2, "Name").toString(), QStringLiteral("plain"));
        EXPECT_EQ(valueOf(t, 2, "Qty").toInt(), 0);
        EXPECT_EQ(valueOf(t, 2, "Big").toLongLong(), -1);
        // The stored integer 5 at scale 2, which needs its leading zeros filled in.
        EXPECT_EQ(price.decimalTextAt(2), QStringLiteral("0.05"));
        EXPECT_EQ(valueOf(t, 2, "Ratio").toDouble(), -2.5e6);
        EXPECT_EQ(valueOf(t, 2, "Active").toBool(), false);
        // toBool would also give false for a null, so this check shows that a written false
        // remains a value.
        EXPECT_FALSE(t.store().isNull(2, 6));
    }
}

// Each row carries its own number in both columns, so a lost, repeated or swapped block would put
// the wrong number in a row.
TEST_F(FileTableTest, LargeTablesSpanManyBlocksAndReadBackWhole) {
    DataSet d;
    d.add(QStringLiteral("ID"), DataType::Integer, StoreKind::Int32);
    d.add(QStringLiteral("NEV"), DataType::String, StoreKind::Text, 30);
    d.start();
    const int rows = 5000; // some 70 records a Paradox block: dozens of blocks
    for (int i = 0; i < rows; ++i) {
        d.store.appendInt(0, i + 1);
        d.text(1, QStringLiteral("Sor %1 ő").arg(i + 1));
        d.store.finishRow();
    }
    for (const char* ext : {"dbf", "db"}) {
        SCOPED_TRACE(ext);
        const QString path = file(QStringLiteral("large.%1").arg(QLatin1String(ext)));
        writeFileTable(path, d.fields, d.store);
        FileTable t;
        t.open(path);
        ASSERT_EQ(t.recordCount(), rows);
        // The two ends, the middle, and the two rows around the likely end of the first Paradox
        // block.
        for (int r : {0, 69, 70, 2500, rows - 1}) {
            EXPECT_EQ(t.store().intAt(r, 0), r + 1);
            EXPECT_EQ(t.store().textAt(r, 1), QStringLiteral("Sor %1 ő").arg(r + 1));
        }
    }
}

TEST_F(FileTableTest, WrittenDbfHasTheUsualFieldTypesAndLanguageByte) {
    const DataSet d = sampleDataSet();
    const QString path = file(QStringLiteral("types.dbf"));
    writeFileTable(path, d.fields, d.store);
    // Byte 29 of a dBase header is the language driver, and 0xC8 marks windows-1250. The cast is
    // needed where char is signed, since the byte would otherwise compare as -56.
    EXPECT_EQ(uchar(readBytes(path)[29]), 0xC8);
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    ASSERT_NE(h, nullptr);
    struct Expect {
        char type;
        int width;
        int decimals;
    };
    // The integer widths fit the longest values with their sign: -2147483647 takes 11 characters
    // and the 64-bit minimum 20. Price has precision 10 plus a sign and a point, making 12. The
    // sample ratios, 0.1 and -2500000, need no more than one decimal. A date is eight digits and a
    // logical one character.
    const Expect expected[] = {{'C', 40, 0}, {'N', 11, 0}, {'N', 20, 0}, {'N', 12, 2},
                               {'N', 20, 1}, {'D', 8, 0},  {'L', 1, 0}};
    for (int i = 0; i < 7; ++i) {
        // Leaves room for an 11-character name and its terminating zero.
        char name[12];
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(h, i, name, &width, &decimals);
        EXPECT_EQ(DBFGetNativeFieldType(h, i), expected[i].type) << name;
        EXPECT_EQ(width, expected[i].width) << name;
        EXPECT_EQ(decimals, expected[i].decimals) << name;
    }
    DBFClose(h);
}

// Reads the file with a program that shares no code with the engine, so it must be installed where
// the tests run.
TEST_F(FileTableTest, DbviewReadsAWrittenDbf) {
    DataSet d;
    d.add(QStringLiteral("City"), DataType::String, StoreKind::Text, 20);
    d.add(QStringLiteral("People"), DataType::Integer, StoreKind::Int32);
    d.add(QStringLiteral("Area"), DataType::Float, StoreKind::Int64, 0, true, 8, 2);
    d.add(QStringLiteral("Capital"), DataType::Boolean, StoreKind::Int16);
    d.start();
    d.text(0, QStringLiteral("Győr"));
    d.store.appendInt(1, 132038);
    // Area has scale 2, so 17462 must come out as 174.62.
    d.store.appendInt(2, 17462);
    d.store.appendInt(3, 0);
    d.store.finishRow();
    d.text(0, QStringLiteral("Budapest"));
    d.store.appendInt(1, 1706851);
    d.store.appendInt(2, 52513);
    d.store.appendInt(3, 1);
    d.store.finishRow();
    const QString path = file(QStringLiteral("cities.dbf"));
    writeFileTable(path, d.fields, d.store);

    QProcess p;
    // The options ask for one line per record, trimmed fields and "|" as the separator.
    p.start(QStringLiteral("dbview"),
            {QStringLiteral("-b"), QStringLiteral("-t"), QStringLiteral("-d"), QStringLiteral("|"), path});
    // This also fails when the program could not be started, not only after ten seconds.
    ASSERT_TRUE(p.waitForFinished(10000)) << "dbview did not run";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The field bytes come out in the table's own code page, so ő arrives as the single byte 0xF5
    // and has to be decoded here.
    const QString out = QTextCodec::codecForName("windows-1250")->toUnicode(p.readAllStandardOutput());
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    // The separator follows each field, the last one included, hence the "|" at the end.
    EXPECT_EQ(lines[0], QStringLiteral("Győr|132038|174.62|F|"));
    EXPECT_EQ(lines[1], QStringLiteral("Budapest|1706851|525.13|T|"));
}

// The old table differs in both field name and row count, so anything left of it, or rows appended
// to it, would fail a check below.
TEST_F(FileTableTest, WritingReplacesAnExistingTable) {
    const QString path = file(QStringLiteral("again.dbf"));
    makeDbf(path, 0xC8, {{"OLD", 'C', 5, 0}}, {{"x"}, {"y"}});
    DataSet d;
    d.add(QStringLiteral("New"), DataType::Integer, StoreKind::Int32);
    d.start();
    d.store.appendInt(0, 5);
    d.store.finishRow();
    writeFileTable(path, d.fields, d.store);
    FileTable t;
    t.open(path);
    ASSERT_EQ(t.fields().size(), 1u);
    EXPECT_EQ(t.fields()[0].name, QStringLiteral("New"));
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(valueOf(t, 0, "New").toInt(), 5);
}

// Each case writes over an existing file and fails on its second row, after one row has been
// accepted. The message must give the row, the field and the reason, and the old file must keep
// its bytes.
TEST_F(FileTableTest, ValuesAFieldCannotHoldFailTheWriteAndKeepTheOriginal) {
    struct Case {
        const char* name;
        const char* ext;
        const char* field;
        std::function<void(DataSet&)> build; // one good row, then the bad row
        const char* reasonPart;
    };
    // The returned function runs later, in the loop over the cases, so it captures size and bad by
    // value.
    const auto textSet = [](int size, const QString& bad) {
        return [size, bad](DataSet& d) {
            d.add(QStringLiteral("Id"), DataType::Integer, StoreKind::Int32);
            d.add(QStringLiteral("Remark"), DataType::String, StoreKind::Text, size);
            d.start();
            d.store.appendInt(0, 1);
            d.text(1, QStringLiteral("ok"));
            d.store.finishRow();
            d.store.appendInt(0, 2);
            d.text(1, bad);
            d.store.finishRow();
        };
    };
    // Only one of the two bad values is used: badDouble for a Double column and bad for the
    // integer kinds. The cases pass 0 for the other.
    const auto numberSet = [](DataType type, StoreKind kind, bool exact, int precision, int scale,
                              int64_t bad, double badDouble) {
        return [=](DataSet& d) {
            d.add(QStringLiteral("Id"), DataType::Integer, StoreKind::Int32);
            d.add(QStringLiteral("Amount"), type, kind, 0, exact, precision, scale);
            d.start();
            d.store.appendInt(0, 1);
            kind == StoreKind::Double ? d.store.appendDouble(1, 1.0) : d.store.appendInt(1, 1);
            d.store.finishRow();
            d.store.appendInt(0, 2);
            kind == StoreKind::Double ? d.store.appendDouble(1, badDouble) : d.store.appendInt(1, bad);
            d.store.finishRow();
        };
    };
    const QString long300(300, QLatin1Char('a'));
    // Scale 2 turns 123456789 into 1234567.89, ten characters, while precision 6 with a sign and a
    // point leaves eight. 1e25 has 26 digits before the point, and 1e-20 would round to zero at 15
    // decimals. The euro sign exists in windows-1250, so the error must name the character after
    // it. The last case uses the smallest 32-bit integer, which Paradox stores as the zero bytes
    // that mean null; the sample data's -2147483647 is the lowest value that fits.
    const Case cases[] = {
        {"dbf text longer than 254", "dbf", "Remark", textSet(300, long300), "300 bytes"},
        {"dbf text longer than its field", "dbf", "Remark", textSet(5, QStringLiteral("abcdef")), "6 bytes"},
        {"dbf character the code page lacks", "dbf", "Remark", textSet(20, QStringLiteral("Ωmega")),
         "U+03a9"},
        {"dbf euro sign is fine in 1250 but a CJK sign is not", "dbf", "Remark",
         textSet(20, QStringLiteral("€ 漢")), "U+6f22"},
        {"dbf number too wide", "dbf", "Amount",
         numberSet(DataType::Float, StoreKind::Int64, true, 6, 2, 123456789, 0), "wider"},
        {"dbf double too wide", "dbf", "Amount",
         numberSet(DataType::Float, StoreKind::Double, false, 0, 0, 0, 1e25), "wider"},
        {"dbf double too small for 15 decimals", "dbf", "Amount",
         numberSet(DataType::Float, StoreKind::Double, false, 0, 0, 0, 1e-20), "decimals"},
        {"db text longer than 255", "db", "Remark", textSet(300, long300), "300 bytes"},
        {"db character the code page lacks", "db", "Remark", textSet(20, QStringLiteral("Ωmega")), "U+03a9"},
        {"db integer that would read as null", "db", "Amount",
         numberSet(DataType::Integer, StoreKind::Int32, false, 0, 0, -2147483647 - 1, 0), "range"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder lasts for the whole test, so the counter gives each case its own file.
        const QString path = file(QStringLiteral("keep%1.%2").arg(++n).arg(QLatin1String(c.ext)));
        // This is not a valid table; the bytes only need to be recognisable afterwards.
        writeBytes(path, "the original table");
        // Taken after the original is in place and before the write, so the comparison at the end
        // shows any file added or lost.
        const QStringList before = entries();
        DataSet d;
        c.build(d);
        const EngineError e = expectEngineError([&] { writeFileTable(path, d.fields, d.store); });
        const QString msg = e.message();
        // Rows are counted from 1 in the message, so the bad second row is "row 2".
        EXPECT_TRUE(msg.contains(QStringLiteral("row 2"))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QLatin1String(c.field))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QLatin1String(c.reasonPart))) << msg.toStdString();
        EXPECT_EQ(readBytes(path), QByteArray("the original table"));
        EXPECT_EQ(entries(), before) << "no temporary file is left";
    }
}

// The data sets have no rows, so the error can only come from the field's type and not from a
// value.
TEST_F(FileTableTest, TypesATableCannotHoldAreRefusedBeforeWriting) {
    struct Case {
        const char* ext;
        DataType type;
        StoreKind kind;
    };
    const Case cases[] = {
        // dBase takes timestamps and times as text (see the export tests).
        {"dbf", DataType::Memo, StoreKind::LongText},
        {"dbf", DataType::Blob, StoreKind::Binary},
        {"db", DataType::Memo, StoreKind::LongText},
        {"db", DataType::Blob, StoreKind::Binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dataTypeName(c.type).toStdString() + " " + c.ext);
        DataSet d;
        d.add(QStringLiteral("Payload"), c.type, c.kind);
        d.start();
        const QString path = file(QStringLiteral("refused.%1").arg(QLatin1String(c.ext)));
        const EngineError e = expectEngineError([&] { writeFileTable(path, d.fields, d.store); });
        EXPECT_TRUE(e.message().contains(QStringLiteral("Payload"))) << e.message().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        // Looks for the base name rather than the full one, so a companion file with another
        // extension would be found as well.
        EXPECT_TRUE(entries().filter(QStringLiteral("refused")).isEmpty());
    }
}

TEST_F(FileTableTest, WriteCodePageIsRecordedAndUsed) {
    struct Case {
        const char* ext;
        const char* codePage;
    };
    // The first and third cases share the name cp.dbf, so the last write also replaces a table in
    // another code page.
    for (const Case& c : {Case{"dbf", "IBM852"}, Case{"db", "IBM852"}, Case{"dbf", "windows-1252"}}) {
        SCOPED_TRACE(std::string(c.ext) + " " + c.codePage);
        DataSet d;
        d.add(QStringLiteral("T"), DataType::String, StoreKind::Text, 30);
        d.start();
        // windows-1252 has no ő or ű, so the Hungarian sample would make that write fail.
        const QString text = QLatin1String(c.codePage) == QLatin1String("IBM852")
                                 ? kHungarian
                                 : QStringLiteral("Müller Ángel");
        d.text(0, text);
        d.store.finishRow();
        const QString path = file(QStringLiteral("cp.%1").arg(QLatin1String(c.ext)));
        writeFileTable(path, d.fields, d.store, {QString::fromLatin1(c.codePage)});
        // Looks at the raw bytes, because a writer and reader using the same wrong code page would
        // still agree with each other.
        EXPECT_TRUE(readBytes(path).contains(encode(c.codePage, text)));
        FileTable t;
        t.open(path);
        // "Müller Ángel" has the same bytes in windows-1250 and windows-1252, so in that case only
        // the recorded code page tells them apart.
        EXPECT_EQ(t.codePage(), QString::fromLatin1(c.codePage));
        EXPECT_EQ(valueOf(t, 0, "T").toString(), text);
    }
}

} // namespace
