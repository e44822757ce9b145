/*
 * Tests FileTable and writeFileTable on dBase, FoxPro and Paradox tables with their memo files.
 * The input comes from shapelib or pxlib through the fixture's helpers, or is put together byte by
 * byte where exact control over the layout is needed. A test opens the file and compares field
 * types, values and nulls; rewrites pass the opened table's layout to the writer so the file keeps
 * its form. Damaged files are good ones with a few bytes changed, and have to end in an
 * InvalidFile error that names a file. Several tests compare the bytes before and after to show
 * that reading or a refused write changed nothing.
 */
#include "filetablefixture.h"

namespace {

// ---------------------------------------------------------------------------------------------

TEST_F(FileTableTest, DbfTypesValuesAndNullsAreRead) {
    const QString path = file(QStringLiteral("people.dbf"));
    // Each descriptor gives name, type letter, width and decimals, and the values are passed as
    // the text stored in the record. The first record holds ordinary values, the second is blank
    // except for its name, and the third collects the odd spellings.
    makeDbf(
        path, 0xC8,
        {{"NAME", 'C', 40, 0},
         {"QTY", 'N', 5, 0},
         {"BIG", 'N', 15, 0},
         {"PRICE", 'N', 10, 2},
         {"RATIO", 'F', 12, 4},
         {"BORN", 'D', 8, 0},
         {"ACTIVE", 'L', 1, 0}},
        {{encode("windows-1250", kHungarian), "-42", "123456789012", "-1234.50", "0.2500", "19991231", "T"},
         {"  lead", "", "", "", "", "", ""},
         {"", "*****", "7", ".5", "1.5e+03", "00000000", "?"}});
    const QByteArray before = readBytes(path);

    FileTable t;
    t.open(path);
    EXPECT_EQ(t.codePage(), QStringLiteral("windows-1250"));
    ASSERT_EQ(t.fields().size(), 7u);
    struct Expect {
        DataType type;
        int size;
        bool exact;
        int scale;
    };
    // Width and decimals choose the type of an N field: 5 digits fit an Integer, 15 need a
    // Largeint, and PRICE with two decimals becomes an exact Float of scale 2. RATIO is an F
    // field, so it is not exact and reports scale 0 in spite of its four decimals.
    const Expect expected[] = {{DataType::String, 40, false, 0},  {DataType::Integer, 0, false, 0},
                               {DataType::Largeint, 0, false, 0}, {DataType::Float, 0, true, 2},
                               {DataType::Float, 0, false, 0},    {DataType::Date, 0, false, 0},
                               {DataType::Boolean, 0, false, 0}};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(t.fields()[i].name.toStdString());
        EXPECT_EQ(t.fields()[i].dataType, expected[i].type);
        EXPECT_EQ(t.fields()[i].size, expected[i].size);
        EXPECT_EQ(t.fields()[i].exact, expected[i].exact);
        EXPECT_EQ(t.fields()[i].scale, expected[i].scale);
    }
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(valueOf(t, 0, "NAME").toString(), kHungarian);
    EXPECT_EQ(valueOf(t, 0, "QTY").toInt(), -42);
    EXPECT_EQ(valueOf(t, 0, "BIG").toLongLong(), 123456789012LL);
    // An exact column stores the value as an integer multiplied by ten to its scale: -1234.50 at
    // scale 2 becomes -123450.
    EXPECT_EQ(t.store().intAt(0, 3), -123450); // exact, not through a double
    EXPECT_DOUBLE_EQ(valueOf(t, 0, "RATIO").toDouble(), 0.25);
    EXPECT_EQ(valueOf(t, 0, "BORN").toDate(), QDate(1999, 12, 31));
    EXPECT_EQ(valueOf(t, 0, "ACTIVE").toBool(), true);
    // Leading blanks of a text are kept, trailing ones are padding.
    EXPECT_EQ(valueOf(t, 1, "NAME").toString(), QStringLiteral("  lead"));
    for (int c = 1; c < 7; ++c)
        EXPECT_TRUE(t.store().isNull(1, c)) << "blank field " << c << " is null";
    EXPECT_TRUE(t.store().isNull(2, 0));                         // blank text
    EXPECT_TRUE(t.store().isNull(2, 1));                         // overflow asterisks
    EXPECT_EQ(t.store().intAt(2, 3), 50);                        // ".5" with two decimals
    EXPECT_DOUBLE_EQ(valueOf(t, 2, "RATIO").toDouble(), 1500.0); // exponent in an F field
    EXPECT_TRUE(t.store().isNull(2, 5));                         // zero date
    EXPECT_TRUE(t.store().isNull(2, 6));                         // '?' logical

    // The grid binds Field objects over the table at its own cursor.
    qsizetype current = 0;
    // The fields keep the address of current and read the record it names at the time of each
    // call, so it must outlive them and changing it moves all of them at once.
    const auto fields = t.createFields(&current);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[0]->displayWidth(), 40);
    // The trailing zero of -1234.50 is not shown. The decimal sign follows the default locale, so
    // the expected text is adapted to let the test pass under any locale.
    EXPECT_EQ(fields[3]->asString(),
              QStringLiteral("-1234.5").replace(QLatin1Char('.'), QLocale().decimalPoint()));
    // Record 2 holds '?' in ACTIVE, so the same Field object now reports null without being
    // rebound.
    current = 2;
    EXPECT_TRUE(fields[6]->isNull());

    EXPECT_EQ(readBytes(path), before);
}

TEST_F(FileTableTest, DbfTextIsDecodedFromTheLanguageDriverCodePage) {
    struct Case {
        int ldid;
        const char* codePage;
        QString text;
    };
    const Case cases[] = {
        {0xC8, "windows-1250", kHungarian},
        {0x00, "windows-1250", kHungarian}, // no language driver: our default
        {0x64, "IBM852", kHungarian},
        {0x57, "windows-1252", QStringLiteral("Müller Ángel é")},
        {0x03, "windows-1252", QStringLiteral("Müller Ángel é")},
        {0x01, "IBM437", QStringLiteral("Müller Çé ü")},
        {0x02, "IBM850", QStringLiteral("Müller Ángel é")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ldid);
        // Each case gets a file of its own, named after the language byte in decimal, such as
        // cp200.dbf for 0xC8.
        const QString path = file(QStringLiteral("cp%1.dbf").arg(c.ldid));
        makeDbf(path, c.ldid, {{"T", 'C', 40, 0}}, {{encode(c.codePage, c.text)}});
        // shapelib writes no language byte for LDID/0; make sure the byte is what the case says.
        QByteArray bytes = readBytes(path);
        // Byte 29 of a DBF header is the language driver, the only thing in the table that tells
        // the reader which code page to use.
        bytes[29] = char(c.ldid);
        writeBytes(path, bytes);
        FileTable t;
        t.open(path);
        EXPECT_EQ(t.codePage(), QString::fromLatin1(c.codePage));
        EXPECT_EQ(valueOf(t, 0, "T").toString(), c.text);
    }
}

TEST_F(FileTableTest, DbfBytesTheCodePageLeavesUndefinedSurviveARewrite) {
    const QString path = file(QStringLiteral("undef.dbf"));
    // Windows-1250 has no character for 0x81, while 0xE9 is an ordinary é.
    makeDbf(path, 0xC8, {{"T", 'C', 10, 0}}, {{QByteArray("a\x81\xe9")}});
    FileTable t;
    t.open(path);
    // The undefined byte comes in as the control character with the same number, U+0081. That
    // keeps it distinct, so the writer can turn it back into 0x81; a replacement character would
    // lose it.
    EXPECT_EQ(t.store().textAt(0, 0), QStringLiteral("a\u0081é"));
    FileTableWriteOptions keep;
    // The options only point at the layout inside t, so t has to stay alive until the write is
    // done.
    keep.layout = &t.layout();
    const QString copy = file(QStringLiteral("copy.dbf"));
    writeFileTable(copy, t.fields(), t.store(), keep);
    // The field is ten wide, so the three bytes are followed by seven blanks.
    EXPECT_TRUE(readBytes(copy).contains(QByteArray("a\x81\xe9       ")));
}

TEST_F(FileTableTest, DbfDeletedRecordsAreLeftOut) {
    const QString path = file(QStringLiteral("del.dbf"));
    makeDbf(path, 0xC8, {{"N", 'N', 3, 0}}, {{"1"}, {"2"}, {"3"}});
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb+");
    ASSERT_NE(h, nullptr);
    // Index 1 is the second record, the one holding 2. Marking sets a flag in the record and
    // leaves it in the file, so the reader has to skip it.
    DBFMarkRecordDeleted(h, 1, 1);
    DBFClose(h);
    FileTable t;
    t.open(path);
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(valueOf(t, 0, "N").toInt(), 1);
    // Record numbers count only the records that are kept: number 1 here is the third in the file.
    EXPECT_EQ(valueOf(t, 1, "N").toInt(), 3);
}

TEST_F(FileTableTest, DbfMemosAreReadFromTheirMemoFile) {
    const QByteArray first = encode("windows-1250", QStringLiteral("Első sor\r\nMásodik: őű"));
    const QByteArray second = encode("windows-1250", QStringLiteral("Rövid"));
    // The memo files of the three kinds, each holding the two texts, and where they start.
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // FoxPro memo files store their numbers with the high byte first, while the dBase ones use the
    // low byte first as le32 does.
    auto be32 = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    // Pads with zero bytes up to the block size. Longer content is not cut, so every text here
    // must fit its block or the ones after it move.
    auto block = [](QByteArray b, int size) { return b.leftJustified(size, '\0'); };
    // In this kind a memo has no length: it runs until the 0x1A marks. The header takes block 0,
    // so the two texts start at blocks 1 and 2, and 3 is the next free one.
    const QByteArray dbase3 =
        block(le32(3), 512) + block(first + "\x1a\x1a", 512) + block(second + "\x1a\x1a", 512);
    QByteArray dbase4Header = block(le32(3), 512);
    dbase4Header[20] = 0x00;
    // Low byte first, 00 02 reads as 0x0200, which is 512.
    dbase4Header[21] = 0x02; // blocks of 512
    // Each dBase IV memo starts with four marker bytes and a length that counts those eight
    // leading bytes too, hence the size plus 8.
    const QByteArray dbase4 =
        dbase4Header +
        block(QByteArray("\xff\xff\x08\x00", 4) + le32(quint32(first.size() + 8)) + first, 512) +
        block(QByteArray("\xff\xff\x08\x00", 4) + le32(quint32(second.size() + 8)) + second, 512);
    QByteArray foxHeader = block(be32(12), 512);
    foxHeader[7] = 64; // blocks of 64
    // The header fills 512 bytes, which is eight blocks of 64, so the texts start at blocks 8 and
    // 9. Each has a kind of 1 for text and a length that, unlike in dBase IV, leaves out the eight
    // leading bytes.
    const QByteArray fox = foxHeader + block(be32(1) + be32(quint32(first.size())) + first, 64) +
                           block(be32(1) + be32(quint32(second.size())) + second, 64);
    const struct {
        const char* kind;
        uchar version;
        const char* memoExt;
        QByteArray memo;
        const char* blocks[2];
        bool writable; // only FoxPro memo files are written back
    } cases[] = {{"dBase III", 0x83, "dbt", dbase3, {"1", "2"}, false},
                 {"dBase IV", 0x8B, "DBT", dbase4, {"1", "2"}, false},
                 {"FoxPro", 0xF5, "fpt", fox, {"8", "9"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString path = file(QStringLiteral("memo.dbf"));
        makeDbf(path, 0xC8, {{"ID", 'N', 3, 0}, {"NOTES", 'M', 10, 0}},
                {{"1", c.blocks[0]}, {"2", ""}, {"3", c.blocks[1]}});
        QByteArray table = readBytes(path);
        // The first byte of the table tells the reader which kind of memo file belongs to it, so
        // it is set to the case's value after the table has been made.
        table[0] = char(c.version);
        writeBytes(path, table);
        // Name filters of QDir ignore case, so this also finds memo.DBT. Without it the memo file
        // of the previous case would lie beside the new one and could be read instead.
        for (const QString& old :
             QDir(dir.path()).entryList({QStringLiteral("memo.dbt"), QStringLiteral("memo.fpt")}))
            QFile::remove(file(old));
        // One case writes its extension in capitals, so on a file system that minds case the
        // reader has to look for the name in either form.
        writeBytes(file(QStringLiteral("memo.") + QLatin1String(c.memoExt)), c.memo);

        FileTable t;
        t.open(path);
        ASSERT_EQ(t.recordCount(), 3);
        EXPECT_EQ(t.fields()[1].dataType, DataType::Memo);
        EXPECT_EQ(valueOf(t, 0, QStringLiteral("NOTES")).toString(),
                  QStringLiteral("Első sor\r\nMásodik: őű"));
        // A blank block number means that the record has no memo.
        EXPECT_TRUE(t.store().isNull(1, 1));
        EXPECT_EQ(valueOf(t, 2, QStringLiteral("NOTES")).toString(), QStringLiteral("Rövid"));
        EXPECT_EQ(t.layout().readOnlyReason.isEmpty(), c.writable) << t.layout().readOnlyReason.toStdString();
    }

    // A memo file that is not there, or that does not hold what the table points at.
    const QString path = file(QStringLiteral("memo.dbf"));
    // These cases use the table left by the last round above, the FoxPro one, whose records point
    // at blocks 8 and 9. With a single memo the file ends at 512 + 64 = 576, just where block 9
    // would start. In the last case block 8 exists but claims 1000 bytes, far more than the file
    // holds.
    const struct {
        const char* what;
        QByteArray memo; // empty: no memo file
        const char* expected;
    } bad[] = {{"no memo file", QByteArray(), ".FPT"},
               {"block beyond the end", foxHeader + block(be32(1) + be32(5) + "abcde", 64), "block 9"},
               {"length beyond the end", foxHeader + block(be32(1) + be32(1000) + "abc", 64), "block 8"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        QFile::remove(file(QStringLiteral("memo.fpt")));
        if (!b.memo.isEmpty())
            writeBytes(file(QStringLiteral("memo.fpt")), b.memo);
        const EngineError e = expectEngineError([&] { FileTable().open(path); });
        EXPECT_EQ(codeOf(e), engineCodeFor(EngineCondition::InvalidFile));
        EXPECT_TRUE(e.message().contains(QLatin1String(b.expected))) << e.message().toStdString();
    }
}

// A Visual FoxPro table as its published layout describes it: a header, descriptors with the
// field's place, width, decimals and flags, the end mark and 263 bytes of database link, then
// the records (little-endian binary values).
struct VfpField {
    const char* name;
    char type;
    int width;
    int decimals;
    int flags; // 0x01 system, 0x02 may be null, 0x04 binary, 0x0C autoincrement
};

// Puts a whole table together in memory. Field offsets, record length and header length are worked
// out from the widths, so a test can describe a wrong field without also breaking the rest of the
// header by accident.
QByteArray vfpTable(uchar version, const std::vector<VfpField>& fields,
                    const std::vector<QByteArray>& records) {
    // Starts at 1 for the byte in front of each record that holds a blank, or '*' when the record
    // is deleted.
    int recordLength = 1;
    for (const auto& f : fields)
        recordLength += f.width;
    const int headerLength = 32 + 32 * int(fields.size()) + 1 + 263;
    QByteArray b(headerLength, '\0');
    b[0] = char(version);
    // The date of the last change: years are counted from 1900, so 124, 1, 1 is 1 January 2024.
    b[1] = char(124);
    b[2] = 1;
    b[3] = 1;
    put32(b, 4, uint32_t(records.size()));
    put16(b, 8, headerLength);
    put16(b, 10, recordLength);
    b[29] = char(0xC8); // Windows-1250
    int offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const int at = 32 + 32 * int(i);
        // The name has 11 bytes ahead of the type byte. The buffer is already zero, so a name of
        // up to 10 characters, such as _NullFlags, is ended by a zero without further work.
        std::memcpy(b.data() + at, fields[i].name, std::strlen(fields[i].name));
        b[at + 11] = fields[i].type;
        // Offsets count from the start of the record including the deletion byte, so the first
        // field lies at 1 and each later one follows the widths before it.
        put32(b, at + 12, uint32_t(offset));
        b[at + 16] = char(fields[i].width);
        b[at + 17] = char(fields[i].decimals);
        b[at + 18] = char(fields[i].flags);
        offset += fields[i].width;
    }
    // The end mark follows the last descriptor directly; the 263 bytes after it stay zero, which
    // means the table belongs to no database.
    b[32 + 32 * int(fields.size())] = 0x0D;
    for (const QByteArray& r : records) {
        // Catches a record built by hand whose parts do not add up to the field widths; otherwise
        // every later record would be read from the wrong place.
        EXPECT_EQ(r.size(), recordLength);
        b += r;
    }
    return b + '\x1a';
}

// Gives the lowest n bytes of v, low byte first: 123456 is 0x1E240 and starts 40 E2 01. A negative
// number converted to uint64_t keeps its two's complement form, so -1 in 8 bytes becomes eight
// times 0xFF.
QByteArray le(uint64_t v, int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

QByteArray leDouble(double d) {
    uint64_t bits = 0;
    // Copies the bit pattern, not the number; a plain conversion would turn 0.5 into 0.
    std::memcpy(&bits, &d, sizeof d);
    return le(bits, 8);
}

TEST_F(FileTableTest, VisualFoxProTablesAreReadValueByValue) {
    const QByteArray eva = encode("windows-1250", QStringLiteral("Éva"));
    const QByteArray note = encode("windows-1250", QStringLiteral("Hosszú jegyzet"));
    const int64_t jd = QDate(2024, 2, 29).toJulianDay();
    // The widths add up to 49, so with the deletion byte each record has 50 bytes. The V and Q
    // fields have a varying length: when a value is shorter than the field, its last byte holds
    // the length and a bit in _NullFlags says so.
    const std::vector<VfpField> fields = {{"ID", 'I', 4, 0, 0x0C}, {"NAME", 'V', 10, 0, 0x02},
                                          {"PRICE", 'Y', 8, 4, 0}, {"RATIO", 'B', 8, 2, 0},
                                          {"STAMP", 'T', 8, 0, 0}, {"NOTE", 'M', 4, 0, 0x02},
                                          {"DATA", 'Q', 6, 0, 0},  {"_NullFlags", '0', 1, 0, 0x05}};
    // _NullFlags bits: NAME's length 0, NAME null 1, NOTE null 2, DATA's length 3.
    const QByteArray first =
        " " + le(1, 4) + (eva + QByteArray(10 - eva.size() - 1, '\0') + char(eva.size())) + le(123456, 8) +
        leDouble(0.5) + le(uint64_t(jd), 4) + le(((13 * 60 + 45) * 60 + 30) * 1000 + 123, 4) + le(8, 4) +
        (QByteArray("\x01\x02\x03\0\0", 5) + char(3)) + char(0x09);
    QByteArray deleted = first;
    deleted[0] = '*';
    // 0x06 sets bits 1 and 2, so NAME and NOTE are null. Bit 3 is clear, which means DATA fills
    // all six bytes and its last one, 'F', is content and not a length. In the first record 0x09
    // sets bits 0 and 3, so NAME and DATA are both read with a length byte of 3.
    const QByteArray third = " " + le(2, 4) + QByteArray(10, '\0') + le(uint64_t(-1), 8) + leDouble(-1e100) +
                             QByteArray(8, '\0') + le(0, 4) + QByteArray("ABCDEF") + char(0x06);
    QByteArray fpt(512, '\0');
    fpt[3] = 9;  // next free block
    fpt[7] = 64; // blocks of 64 bytes: the first memo is block 8
    // The kind and the length are four bytes each, high byte first. The length is written as three
    // zeros and one byte, so the note has to stay below 256 bytes.
    fpt += (QByteArray("\0\0\0\x01", 4) + QByteArray("\0\0\0", 3) + char(note.size()) + note)
               .leftJustified(64, '\0');

    const QString path = file(QStringLiteral("vfp.dbf"));
    writeBytes(path, vfpTable(0x30, fields, {first, deleted, third}));
    writeBytes(file(QStringLiteral("vfp.fpt")), fpt);
    FileTable t;
    t.open(path);
    ASSERT_EQ(t.fields().size(), 7u); // _NullFlags is no field of the user's
    const DataType types[] = {DataType::Integer,  DataType::String, DataType::Currency, DataType::Float,
                              DataType::DateTime, DataType::Memo,   DataType::Bytes};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(t.fields()[i].dataType, types[i]) << i;
    EXPECT_TRUE(t.layout().columns[0].autoIncrement);
    EXPECT_TRUE(t.layout().readOnlyReason.isEmpty()) << t.layout().readOnlyReason.toStdString();
    // Three records were written, but the one marked with '*' is not counted.
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(valueOf(t, 0, "ID").toInt(), 1);
    EXPECT_EQ(valueOf(t, 0, "NAME").toString(), QStringLiteral("Éva"));
    EXPECT_EQ(t.store().intAt(0, 2), 123456); // 12.3456, exact
    // A Field can also be used without a cursor, as here with nullptr, as long as the record is
    // named in the call.
    EXPECT_EQ(Field(t.fields()[2], 2, &t.store(), nullptr).decimalTextAt(0), QStringLiteral("12.3456"));
    EXPECT_DOUBLE_EQ(valueOf(t, 0, "RATIO").toDouble(), 0.5);
    // The second half of a T value counts milliseconds since midnight: 13:45:30.123 is 49530123.
    // The result is expected in UTC so that no time zone shifts the stored hour.
    EXPECT_EQ(valueOf(t, 0, "STAMP").toDateTime(),
              QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 123), Qt::UTC));
    EXPECT_EQ(valueOf(t, 0, "NOTE").toString(), QStringLiteral("Hosszú jegyzet"));
    EXPECT_EQ(valueOf(t, 0, "DATA").toByteArray(), QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(valueOf(t, 1, "ID").toInt(), 2);
    EXPECT_TRUE(t.store().isNull(1, 1));
    // The stored integer is -1, and a Y field has four fixed decimals, so this is the smallest
    // negative step.
    EXPECT_EQ(Field(t.fields()[2], 2, &t.store(), nullptr).decimalTextAt(1), QStringLiteral("-0.0001"));
    EXPECT_DOUBLE_EQ(valueOf(t, 1, "RATIO").toDouble(), -1e100);
    // STAMP cannot be flagged as null in this table; eight zero bytes stand for an empty date and
    // time.
    EXPECT_TRUE(t.store().isNull(1, 4));
    EXPECT_TRUE(t.store().isNull(1, 5));
    EXPECT_EQ(valueOf(t, 1, "DATA").toByteArray(), QByteArray("ABCDEF"));

    // With autoincrement (0x31) and no memo field, no memo file is needed.
    const QString plain = file(QStringLiteral("plain.dbf"));
    writeBytes(plain, vfpTable(0x31, {{"N", 'I', 4, 0, 0x0C}, {"AT", 'T', 8, 0, 0}},
                               {" " + le(uint32_t(-5), 4) + le(uint64_t(jd), 4) + le(0, 4)}));
    FileTable p;
    p.open(plain);
    ASSERT_EQ(p.recordCount(), 1);
    // The four bytes were written from an unsigned value, so this holds only if the reader takes
    // them as signed.
    EXPECT_EQ(valueOf(p, 0, "N").toInt(), -5);
    EXPECT_EQ(valueOf(p, 0, "AT").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC));

    // Damaged: a length byte beyond the field, null bits without _NullFlags, a time past midnight.
    QByteArray badLength = first;
    // Skips the deletion byte, the 4 bytes of ID and the first 9 of NAME to reach NAME's length
    // byte. That byte takes one of the ten places itself, so 9 is the longest length it can hold
    // and 10 is the first wrong one.
    badLength[1 + 4 + 9] = char(10);
    QByteArray badTime = first;
    // The offset is 1 + 4 + 10 + 8 + 8 + 4 = 35, the time half of STAMP. A day has 86400000
    // milliseconds numbered from 0, so this is the first value outside it.
    badTime.replace(1 + 4 + 10 + 8 + 8 + 4, 4, le(86400000, 4));
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {{"length beyond the field", vfpTable(0x30, fields, {badLength})},
                   {"null bits without _NullFlags",
                    vfpTable(0x30, {{"NAME", 'V', 10, 0, 0x02}}, {" " + QByteArray(10, 'x')})},
                   {"time past midnight", vfpTable(0x30, fields, {badTime})},
                   {"integer of 5 bytes", vfpTable(0x30, {{"N", 'I', 5, 0, 0}}, {" 12345"})}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        // The damaged tables replace vfp.dbf while the intact vfp.fpt stays beside it, so a
        // missing memo file cannot be what the error is about.
        writeBytes(path, d.bytes);
        const EngineError e = expectEngineError([&] { FileTable().open(path); });
        EXPECT_EQ(codeOf(e), engineCodeFor(EngineCondition::InvalidFile));
        EXPECT_TRUE(e.message().contains(QStringLiteral("vfp.dbf"))) << e.message().toStdString();
    }
}

TEST_F(FileTableTest, ParadoxTypesValuesNullsAndCodePageAreRead) {
    const QString path = file(QStringLiteral("orders.db"));
    const QByteArray name852 = encode("IBM852", kHungarian);
    // The callback runs for each record with the places of its fields and fills them through
    // pxlib. A field it does not touch stays null, which is how the second record is made.
    makeParadox(path, 852,
                {{"Name", pxfAlpha, 40, 0},
                 {"Small", pxfShort, 2, 0},
                 {"Count", pxfLong, 4, 0},
                 {"Ratio", pxfNumber, 8, 0},
                 {"Price", pxfCurrency, 8, 0},
                 {"Amount", pxfBCD, 17, 2},
                 {"Day", pxfDate, 4, 0},
                 {"At", pxfTime, 4, 0},
                 {"Stamp", pxfTimestamp, 8, 0},
                 {"Ok", pxfLogical, 1, 0}},
                2, [&](pxdoc_t* px, int r, std::vector<char*>& at) {
                    if (r == 1)
                        return; // every field null
                    PX_put_data_alpha(px, at[0], 40, const_cast<char*>(name852.constData()));
                    PX_put_data_short(px, at[1], 2, -7);
                    PX_put_data_long(px, at[2], 4, 100000);
                    PX_put_data_double(px, at[3], 8, 0.125);
                    PX_put_data_double(px, at[4], 8, 19.99);
                    PX_put_data_bcd(px, at[5], 2, const_cast<char*>("-12345.67"));
                    // Paradox counts days from the start of year 1. Subtracting 1721425 from the
                    // serial day number makes 1 January of year 1 day 1.
                    PX_put_data_long(px, at[6], 4, PX_GregorianToSdn(2024, 2, 29) - 1721425);
                    PX_put_data_long(px, at[7], 4, ((13 * 60 + 45) * 60 + 30) * 1000);
                    // A timestamp is a double holding milliseconds: the day number times 86400000
                    // plus the time of day, here 8:46.
                    PX_put_data_double(px, at[8], 8,
                                       (PX_GregorianToSdn(2001, 9, 11) - 1721425) * 86400000.0 +
                                           (8 * 3600 + 46 * 60) * 1000.0);
                    PX_put_data_byte(px, at[9], 1, 0);
                });
    const QByteArray before = readBytes(path);

    FileTable t;
    t.open(path);
    EXPECT_EQ(t.codePage(), QStringLiteral("IBM852"));
    ASSERT_EQ(t.fields().size(), 10u);
    const DataType types[] = {DataType::String,   DataType::Smallint, DataType::Integer, DataType::Float,
                              DataType::Currency, DataType::BCD,      DataType::Date,    DataType::Time,
                              DataType::DateTime, DataType::Boolean};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(t.fields()[i].dataType, types[i]) << t.fields()[i].name.toStdString();
    EXPECT_EQ(t.fields()[0].size, 40);
    // The precision of a BCD field is 32 digits whatever its number of decimals, which the
    // descriptor gives separately.
    EXPECT_EQ(t.fields()[5].precision, 32);
    EXPECT_EQ(t.fields()[5].scale, 2);

    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(valueOf(t, 0, "Name").toString(), kHungarian);
    EXPECT_EQ(valueOf(t, 0, "Small").toInt(), -7);
    EXPECT_EQ(valueOf(t, 0, "Count").toInt(), 100000);
    EXPECT_DOUBLE_EQ(valueOf(t, 0, "Ratio").toDouble(), 0.125);
    EXPECT_DOUBLE_EQ(valueOf(t, 0, "Price").toDouble(), 19.99);
    EXPECT_EQ(Field(t.fields()[5], 5, &t.store(), nullptr).decimalTextAt(0), QStringLiteral("-12345.67"));
    EXPECT_EQ(valueOf(t, 0, "Day").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(valueOf(t, 0, "At").toTime(), QTime(13, 45, 30));
    EXPECT_EQ(valueOf(t, 0, "Stamp").toDateTime(), QDateTime(QDate(2001, 9, 11), QTime(8, 46), Qt::UTC));
    EXPECT_EQ(valueOf(t, 0, "Ok").toBool(), false); // false, not null
    EXPECT_FALSE(t.store().isNull(0, 9));
    // An untouched field has to come back as null in each of the ten types, numbers and logicals
    // included, and not as zero or false.
    for (int c = 0; c < 10; ++c)
        EXPECT_TRUE(t.store().isNull(1, c)) << c;

    EXPECT_EQ(readBytes(path), before);
}

// A table with a memo and a blob field whose values pxlib puts in the record (short ones), in a
// block shared by small values, and in a block of their own.
struct MemoTable {
    QString path;
    QString mbPath;
    QByteArray longText;
    QByteArray mediumText;
    QByteArray bigBlob;
};

MemoTable makeMemoTable(const QString& dir) {
    MemoTable m;
    m.path = dir + QStringLiteral("/notes.db");
    m.mbPath = dir + QStringLiteral("/notes.mb");
    // In windows-1250 this comes to 17 bytes times 12, or 204, and the long text below to 14 times
    // 700, or 9800. With the short text of 5 bytes and the blob of 9000 the values cover the ways
    // a value can be stored; changing a size may move a value to another kind of block and break
    // the damage test.
    m.mediumText = encode("windows-1250", QStringLiteral("Hosszú szöveg őű ")).repeated(12);
    m.longText = encode("windows-1250", QStringLiteral("Nagyon hosszú ")).repeated(700);
    m.bigBlob = randomBytes(9000, 21);
    static const QByteArray shortText = encode("windows-1250", QStringLiteral("rövid"));
    makeParadox(
        m.path, 1250, {{"Id", pxfLong, 4, 0}, {"Note", pxfMemoBLOb, 20, 0}, {"Data", pxfBLOb, 15, 0}}, 4,
        [&](pxdoc_t* px, int r, std::vector<char*>& at) {
            PX_put_data_long(px, at[0], 4, r + 1);
            if (r == 0) {
                PX_put_data_blob(px, at[1], 20, const_cast<char*>(shortText.constData()),
                                 int(shortText.size()));
                PX_put_data_blob(px, at[2], 15, const_cast<char*>("\x01\x02\x00\x03"), 4);
            } else if (r == 1) {
                PX_put_data_blob(px, at[1], 20, m.mediumText.data(), int(m.mediumText.size()));
                PX_put_data_blob(px, at[2], 15, m.bigBlob.data(), int(m.bigBlob.size()));
            } else if (r == 2) {
                // The third record gets no Data and the fourth gets neither value, which supplies
                // the nulls the reading test looks for.
                PX_put_data_blob(px, at[1], 20, m.longText.data(), int(m.longText.size()));
            }
        },
        m.mbPath);
    return m;
}

TEST_F(FileTableTest, ParadoxMemoAndBlobValuesAreReadFromTheRecordAndAnMbFileWrittenByPxlib) {
    const MemoTable m = makeMemoTable(dir.path());
    FileTable t;
    t.open(m.path);
    ASSERT_EQ(t.recordCount(), 4);
    EXPECT_EQ(t.fields()[1].dataType, DataType::Memo);
    EXPECT_EQ(t.fields()[2].dataType, DataType::Blob);
    QTextCodec* cp1250 = QTextCodec::codecForName("windows-1250");
    EXPECT_EQ(valueOf(t, 0, "Note").toString(), QStringLiteral("rövid"));
    // The zero byte in the middle shows that blobs are read by their length and not up to the
    // first zero.
    EXPECT_EQ(valueOf(t, 0, "Data").toByteArray(), QByteArray("\x01\x02\x00\x03", 4));
    EXPECT_EQ(valueOf(t, 1, "Note").toString(), cp1250->toUnicode(m.mediumText));
    EXPECT_EQ(valueOf(t, 1, "Data").toByteArray(), m.bigBlob);
    EXPECT_EQ(valueOf(t, 2, "Note").toString(), cp1250->toUnicode(m.longText));
    EXPECT_TRUE(t.store().isNull(2, 2));
    EXPECT_TRUE(t.store().isNull(3, 1));
    // This table can be read but carries a reason why it may not be written back.
    EXPECT_FALSE(t.layout().readOnlyReason.isEmpty());
}

// A damaged or missing .mb file is an error that names it; the table's other tables stay usable.
TEST_F(FileTableTest, DamagedMbFilesEndInErrorsNamingThem) {
    const MemoTable m = makeMemoTable(dir.path());
    const QByteArray mb = readBytes(m.mbPath);
    // The cases below change bytes at 4096, the start of the shared block, and at 8192, the start
    // of a block with a single value. Both must exist in the file.
    ASSERT_GE(mb.size(), 3 * 4096);
    // An empty function leaves the .mb file out altogether. In that case the error names the table
    // instead, since there is no memo file to point at.
    const struct {
        const char* what;
        std::function<QByteArray()> bytes; // nothing: no .mb file
        const char* names;
    } cases[] = {
        {"all zero, as a crashed writer leaves it", [&] { return QByteArray(4096, '\0'); }, "notes.mb"},
        {"missing", nullptr, "notes.db"},
        {"cut inside a value", [&] { return mb.left(mb.size() - 50); }, "notes.mb"},
        {"cut inside a shared block's index", [&] { return mb.left(4096 + 100); }, "notes.mb"},
        {"block kinds swapped",
         [&] {
             QByteArray b = mb;
             // Only the first byte of each block, its kind, changes places, so both blocks are
             // then read by the wrong rules.
             std::swap(b[4096], b[8192]);
             return b;
         },
         "notes.mb"},
        {"shared index entry points past the block",
         [&] {
             QByteArray b = mb;
             // The index starts at byte 12 of the block and has 64 entries of 5 bytes. The first
             // byte of every entry is changed, so it does not matter which one the value uses.
             for (int i = 0; i < 64; ++i)
                 b[4096 + 12 + 5 * i] = char(0xFF);
             return b;
         },
         "notes.mb"},
        {"single value claims a wrong length",
         [&] {
             QByteArray b = mb;
             // A length that is off by one is enough: it no longer agrees with the length the
             // record gives.
             b[8192 + 3] = char(b[8192 + 3] + 1);
             return b;
         },
         "notes.mb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(m.mbPath);
        if (c.bytes)
            writeBytes(m.mbPath, c.bytes());
        const EngineError e = expectEngineError([&] { FileTable().open(m.path); });
        EXPECT_EQ(codeOf(e), engineCodeFor(EngineCondition::InvalidFile));
        EXPECT_TRUE(e.message().contains(QLatin1String(c.names))) << e.message().toStdString();
        // The structure alone needs no .mb.
        EXPECT_NO_THROW(FileTable().readStructure(m.path));
    }
}

// Paradox numbers of up to 32 digits read and write back exactly, in the bytes Paradox uses.
TEST_F(FileTableTest, ParadoxBcdKeepsThirtyTwoDigitsExactly) {
    const QString path = file(QStringLiteral("wide.db"));
    makeParadox(path, 1250, {{"Amount", pxfBCD, 17, 4}}, 1, [](pxdoc_t* px, int, std::vector<char*>& at) {
        PX_put_data_bcd(px, at[0], 4, const_cast<char*>("-12345.67"));
    });
    // The header takes 0x800 bytes and the block starts with 6 of its own, so this is the single
    // BCD value exactly as pxlib encoded it.
    const QByteArray pxlibBytes = readBytes(path).mid(0x800 + 6, 17);
    FileTable t;
    t.open(path);
    ASSERT_EQ(t.fields()[0].dataType, DataType::BCD);
    // With four decimals 28 digits remain before the point. The second and third values use all
    // 32, the others are the smallest step and zero. The first is the value pxlib wrote, spelled
    // with all four decimals.
    const QByteArray values[] = {"-12345.6700", "1234567890123456789012345678.9012",
                                 "-9999999999999999999999999999.9999", "0.0001", "0.0000"};
    ResultStore rows;
    rows.reset({StoreKind::Text});
    for (const QByteArray& v : values) {
        rows.appendBytes(0, v.constData(), size_t(v.size()));
        rows.finishRow();
    }
    // The null makes the sixth record, after the five values.
    rows.appendNull(0);
    rows.finishRow();
    FileTableWriteOptions options;
    options.layout = &t.layout();
    // Writes over the table that t was read from; its fields and layout are already in memory and
    // give the new file the same form.
    writeFileTable(path, t.fields(), rows, options);
    EXPECT_EQ(readBytes(path).mid(0x800 + 6, 17), pxlibBytes) << "the bytes Paradox writes";

    FileTable back;
    back.open(path);
    ASSERT_EQ(back.recordCount(), 6);
    const Field amount(back.fields()[0], 0, &back.store(), nullptr);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(amount.decimalTextAt(r), QString::fromLatin1(values[r])) << r;
    EXPECT_TRUE(back.store().isNull(5, 0));
    // textAt follows the default locale, so it is set to the C locale to get a point as decimal
    // sign.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(amount.textAt(1), QStringLiteral("1234567890123456789012345678.9012"));
    EXPECT_DOUBLE_EQ(amount.floatAt(0), -12345.67);

    // A large integer of 19 digits goes into a new table's BCD field whole.
    DataSet big;
    big.add(QStringLiteral("Amount"), DataType::Largeint, StoreKind::Int64);
    big.start();
    // A double holds whole numbers exactly only up to about 9 times ten to the 15th, so these 19
    // digits would change if the writer went through one.
    big.store.appendInt(0, 1234567890123456789LL);
    big.store.finishRow();
    const QString bigPath = file(QStringLiteral("big.db"));
    writeFileTable(bigPath, big.fields, big.store);
    FileTable bigBack;
    bigBack.open(bigPath);
    EXPECT_EQ(valueOf(bigBack, 0, "Amount").toLongLong(), 1234567890123456789LL);

    // A 33rd digit, or a fifth decimal that is not zero, does not fit: nothing is rounded.
    for (const QByteArray& v : {QByteArray("123456789012345678901234567890"), QByteArray("1.00001")}) {
        ResultStore wide;
        wide.reset({StoreKind::Text});
        // The first value has 30 digits before the point where 28 fit; the second is small but
        // needs five decimals where the field has four.
        wide.appendBytes(0, v.constData(), size_t(v.size()));
        wide.finishRow();
        // The write is aimed at an existing table, so the comparison below also shows that a
        // refused value leaves the old file whole.
        const QByteArray before = readBytes(path);
        const EngineError e = expectEngineError([&] { writeFileTable(path, t.fields(), wide, options); });
        EXPECT_TRUE(e.message().contains(QLatin1String("32 digits"))) << e.message().toStdString();
        EXPECT_EQ(readBytes(path), before);
    }
}

// An encrypted table reads as the plain one it was made from; it is never written back.
TEST_F(FileTableTest, EncryptedParadoxTablesAreReadAndNotWritten) {
    const QString path = file(QStringLiteral("secret.db"));
    const DataSet d = sampleDataSet();
    writeFileTable(path, d.fields, d.store);
    // plain is read before the file is replaced and keeps its values in memory, so it can serve as
    // the expected result afterwards.
    FileTable plain;
    plain.open(path);
    QByteArray bytes = readBytes(path);
    // The header size is stored low byte first in bytes 2 and 3. The data blocks start there, and
    // only they are encrypted.
    const int headerSize = uchar(bytes[2]) | uchar(bytes[3]) << 8;
    ASSERT_EQ(uchar(bytes[0x39]), 12); // a Paradox 7 table keeps its key at 0x5C
    const uint32_t key = 0x5A3C1F07;
    // The key has to be in the header before the blocks are encrypted, because the reader takes it
    // from there.
    put32(bytes, 0x5C, key);
    // Byte 5 gives the block size in units of 1024 bytes.
    writeBytes(path, filetables::encryptParadoxBlocks(bytes, headerSize, uchar(bytes[5]) * 1024, key));
    // Makes sure that the blocks really changed; otherwise the comparison below would only show
    // that a plain table can be read.
    ASSERT_NE(readBytes(path).mid(headerSize), bytes.mid(headerSize));

    FileTable t;
    t.open(path);
    ASSERT_EQ(t.recordCount(), plain.recordCount());
    for (int r = 0; r < plain.recordCount(); ++r)
        for (size_t c = 0; c < plain.fields().size(); ++c)
            EXPECT_EQ(valueOf(t, r, plain.fields()[c].name), valueOf(plain, r, plain.fields()[c].name))
                << r << " " << c;
    EXPECT_TRUE(t.layout().readOnlyReason.contains(QLatin1String("encrypted")));
    FileTableWriteOptions options;
    options.layout = &t.layout();
    const QByteArray before = readBytes(path);
    const EngineError e = expectEngineError([&] { writeFileTable(path, t.fields(), t.store(), options); });
    EXPECT_TRUE(e.message().contains(QLatin1String("encrypted"))) << e.message().toStdString();
    EXPECT_EQ(readBytes(path), before);
}

// Paradox counts a last block that the file holds only up to its last record.
TEST_F(FileTableTest, ParadoxTableEndingInsideItsLastBlockIsRead) {
    const QString path = file(QStringLiteral("short.db"));
    makeParadox(path, 1250, {{"Name", pxfAlpha, 10, 0}, {"Count", pxfLong, 4, 0}}, 5,
                [](pxdoc_t* px, int r, std::vector<char*>& at) {
                    PX_put_data_alpha(px, at[0], 10, const_cast<char*>("x"));
                    PX_put_data_long(px, at[1], 4, r);
                });
    // Keeps the header, the 6 bytes at the start of the block and five records of 10 + 4 = 14
    // bytes, 2124 bytes in all. What is cut off is the unused rest of the block.
    writeBytes(path, readBytes(path).left(0x800 + 6 + 5 * 14));
    FileTable t;
    t.open(path);
    ASSERT_EQ(t.recordCount(), 5);
    EXPECT_EQ(valueOf(t, 4, "Count").toInt(), 4);
}

TEST_F(FileTableTest, MissingFileAndForeignExtension) {
    EngineError e = expectEngineError([&] { FileTable().open(file(QStringLiteral("nothere.dbf"))); });
    EXPECT_EQ(codeOf(e), 8712);
    EXPECT_TRUE(e.message().contains(QStringLiteral("nothere.dbf")));

    // The file exists, so the refusal can only come from its extension or content and not from a
    // failed search.
    writeBytes(file(QStringLiteral("notes.txt")), "hello");
    e = expectEngineError([&] { FileTable().open(file(QStringLiteral("notes.txt"))); });
    EXPECT_EQ(codeOf(e), engineCodeFor(EngineCondition::InvalidFile));
}

// ---------------------------------------------------------------------------------------------
// Damaged files: each one must end in an InvalidFile error naming the file, never in a crash,
// and reading must leave the bytes as they were.

TEST_F(FileTableTest, DamagedFilesEndInInvalidFileErrors) {
    const QString goodDbf = file(QStringLiteral("good.dbf"));
    makeDbf(goodDbf, 0xC8, {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"D", 'D', 8, 0}},
            {{"a", "1", "20200101"}, {"b", "2", "20200102"}, {"c", "3", "20200103"}});
    const QByteArray dbf = readBytes(goodDbf);
    const QString goodDb = file(QStringLiteral("good.db"));
    makeParadox(goodDb, 1250, {{"Name", pxfAlpha, 10, 0}, {"Count", pxfLong, 4, 0}}, 5,
                [](pxdoc_t* px, int r, std::vector<char*>& at) {
                    PX_put_data_alpha(px, at[0], 10, const_cast<char*>("x"));
                    PX_put_data_long(px, at[1], 4, r);
                });
    const QByteArray db = readBytes(goodDb);
    // Both tables open as they are, so an error in a case below comes from the change that case
    // makes.
    ASSERT_NO_THROW(FileTable().open(goodDbf));
    ASSERT_NO_THROW(FileTable().open(goodDb));

    struct Case {
        const char* name;
        const char* ext;
        std::function<QByteArray()> bytes;
    };
    // Header, three descriptors and the end mark make 129 bytes. A record has 1 + 10 + 5 + 8 = 24,
    // so cutting 30 bytes past the header ends inside the second record. Positions in the cases
    // count from here.
    const int dbfHeader = 32 + 3 * 32 + 1;
    const Case cases[] = {
        {"dbf zero length", "dbf", [] { return QByteArray(); }},
        {"dbf random bytes", "dbf", [] { return randomBytes(4096, 7); }},
        {"dbf text file", "dbf", [] { return QByteArray("NAME;N;D\r\na;1;2020\r\n").repeated(20); }},
        {"dbf truncated header", "dbf", [&] { return dbf.left(20); }},
        {"dbf truncated in descriptors", "dbf", [&] { return dbf.left(70); }},
        {"dbf truncated records", "dbf", [&] { return dbf.left(dbfHeader + 30); }},
        {"dbf huge record count", "dbf",
         [&] {
             QByteArray b = dbf;
             // This count still fits a signed 32-bit number, but multiplied by the record length
             // it no longer does, so the size check needs a wider type.
             put32(b, 4, 0x7FFFFFF0u);
             return b;
         }},
        {"dbf record count beyond int", "dbf",
         [&] {
             QByteArray b = dbf;
             // Taken as a signed 32-bit number this count would be -1 and could pass a check that
             // looks only for too many records.
             put32(b, 4, 0xFFFFFFFFu);
             return b;
         }},
        {"dbf header length too small", "dbf",
         [&] {
             QByteArray b = dbf;
             put16(b, 8, 10);
             return b;
         }},
        {"dbf header length past the end", "dbf",
         [&] {
             QByteArray b = dbf;
             put16(b, 8, 60000);
             return b;
         }},
        {"dbf header length cuts descriptors", "dbf",
         [&] {
             QByteArray b = dbf;
             // 80 lies inside the second descriptor, which runs from byte 64 to 95.
             put16(b, 8, 80);
             return b;
         }},
        {"dbf record length wrong", "dbf",
         [&] {
             QByteArray b = dbf;
             // The fields add up to 24 bytes with the deletion byte, so a record length of 9
             // contradicts the descriptors.
             put16(b, 10, 9);
             return b;
         }},
        {"dbf unknown field type", "dbf",
         [&] {
             QByteArray b = dbf;
             b[32 + 32 + 11] = 'Z';
             return b;
         }},
        {"dbf garbage descriptors", "dbf",
         [&] {
             QByteArray b = dbf;
             b.replace(32, 96, randomBytes(96, 3));
             return b;
         }},
        {"dbf no descriptor end mark", "dbf",
         [&] {
             QByteArray b = dbf;
             // The last header byte should be the 0x0D that ends the list of descriptors.
             b[dbfHeader - 1] = 'X';
             return b;
         }},
        {"dbf field name garbage", "dbf",
         [&] {
             QByteArray b = dbf;
             b[32] = '\0';
             return b;
         }},
        {"dbf date field width", "dbf",
         [&] {
             QByteArray b = dbf;
             // Byte 16 of the third descriptor is the width of D, and a date always has eight
             // characters.
             b[32 + 64 + 16] = 9;
             return b;
         }},
        {"dbf malformed number", "dbf",
         [&] {
             QByteArray b = dbf;
             // Skips the deletion byte and the ten of NAME to reach the last of the five
             // characters of N.
             b[dbfHeader + 1 + 10 + 4] = 'x';
             return b;
         }},
        {"dbf malformed date", "dbf",
         [&] {
             QByteArray b = dbf;
             // The fifth character of the date in the first record, which turns 20200101 into
             // 2020q101.
             b[dbfHeader + 1 + 15 + 4] = 'q';
             return b;
         }},
        {"db zero length", "db", [] { return QByteArray(); }},
        {"db random bytes", "db", [] { return randomBytes(8192, 11); }},
        {"db truncated header", "db", [&] { return db.left(100); }},
        {"db truncated in its records", "db", [&] { return db.left(0x800 + 6 + 20); }},
        {"db huge record count", "db",
         [&] {
             QByteArray b = db;
             put32(b, 6, 0x7FFFFFF0u);
             return b;
         }},
        {"db header size past end", "db",
         [&] {
             QByteArray b = db;
             put16(b, 2, 0xFFF0);
             return b;
         }},
        {"db block count past end", "db",
         [&] {
             QByteArray b = db;
             put16(b, 0x0C, 500);
             return b;
         }},
        {"db broken block chain", "db",
         [&] {
             QByteArray b = db;
             // The header names the first block of the chain here, and the table has no block 77.
             put16(b, 0x0E, 77);
             return b;
         }},
        {"db block loops on itself", "db",
         [&] {
             QByteArray b = db;
             // The first word of a block is the number of the next one. Pointing block 1 at itself
             // would keep a reader going forever unless it limits the blocks it follows.
             put16(b, 0x800, 1);
             return b;
         }},
        {"db block data size lies", "db",
         [&] {
             QByteArray b = db;
             put16(b, 0x804, 0x7FF0);
             return b;
         }},
        {"db unknown field type", "db",
         [&] {
             QByteArray b = db;
             b[0x78] = char(0x33);
             return b;
         }},
        {"db field size garbage", "db",
         [&] {
             QByteArray b = db;
             // The descriptors are pairs of type and size from 0x78 on, so this is the size of
             // Count, which should be 4.
             b[0x7B] = char(0);
             return b;
         }},
        {"db record size wrong", "db",
         [&] {
             QByteArray b = db;
             put16(b, 0, 99);
             return b;
         }},
        {"db field count garbage", "db",
         [&] {
             QByteArray b = db;
             put16(b, 0x21, 250);
             return b;
         }},
        {"db index file type", "db",
         [&] {
             QByteArray b = db;
             b[4] = 1;
             return b;
         }},
        {"db key longer than its fields", "db",
         [&] {
             QByteArray b = db;
             // As a 16-bit number this is 257 key fields in a table of two; its low byte alone
             // would read as a believable 1.
             put16(b, 0x23, 0x0101);
             return b;
         }},
        {"db block holds fewer records than the header", "db",
         [&] {
             QByteArray b = db;
             // 42 bytes account for at most four records of 14, while the header still counts
             // five.
             put16(b, 0x804, 3 * 14);
             return b;
         }},
        {"db block size garbage", "db",
         [&] {
             QByteArray b = db;
             // Counted in units of 1024 bytes this claims blocks of 200 KiB.
             b[5] = char(200);
             return b;
         }},
        {"db garbage descriptors", "db",
         [&] {
             QByteArray b = db;
             b.replace(0x78, 0x100, randomBytes(0x100, 5));
             return b;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has a file name of its own, so the check on the message cannot be met by the
        // name of an earlier file.
        const QString path = file(QStringLiteral("bad%1.%2").arg(++n).arg(QLatin1String(c.ext)));
        const QByteArray bytes = c.bytes();
        writeBytes(path, bytes);
        // A case that opens is recorded as a failure and the loop goes on to the next one. An
        // exception of another type is not caught here and ends the whole test as failed.
        try {
            FileTable t;
            t.open(path);
            ADD_FAILURE() << "opened without an error";
        } catch (const EngineError& e) {
            EXPECT_EQ(codeOf(e), engineCodeFor(EngineCondition::InvalidFile)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QFileInfo(path).fileName())) << e.message().toStdString();
        }
        EXPECT_EQ(readBytes(path), bytes);
    }
}

} // namespace
