// FoxPro and Visual FoxPro tables changed through the STANDARD driver: the files are built here
// byte by byte from the published layout, changed with INSERT, UPDATE and DELETE, and read back
// value by value (and by LibreOffice where it is installed).
#include "engine/connection.h"
#include "engine/errormap.h"
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/session.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as a file without bytes, so comparing
// two reads proves something only where the file is known to exist.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and when it fails it leaves only this helper: the
// test that called it goes on. The QFile closes as it goes out of scope, so the bytes are on disk
// before the next step opens the table.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Record widths count bytes, not UTF-8 units: "Éva" is three bytes here and four in the source
// literal, so text for a record has to pass through this before it is padded.
QByteArray cp1250(const QString& text) {
    return QTextCodec::codecForName("windows-1250")->fromUnicode(text);
}

// Writes the low n bytes of v, lowest first, and drops the higher ones: le(744, 2) gives E8 02.
// Negative numbers work through the cast to uint64_t, as le(uint64_t(-1), 8) gives eight FF bytes.
// n may be at most 8, or the shift passes the width of v.
QByteArray le(uint64_t v, int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// Numbers inside the memo file are stored high byte first, the reverse of the table file, so the
// two helpers are not interchangeable. The length is passed explicitly because the array usually
// starts with zero bytes and has no terminator.
QByteArray be32(uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// Copies the bit pattern instead of converting the number, so the value reaches the file exactly:
// 0.5 is 3FE0000000000000 and is written as six zero bytes, E0, 3F.
QByteArray leDouble(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof d);
    return le(bits, 8);
}

// Starts at the highest address, since that byte is the most significant. The cast to uchar keeps
// bytes from 80 up from being sign-extended over the bits already gathered.
uint32_t le32At(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}

// One field descriptor in the order foxTable writes it. The defaults let plain fields be listed
// with only name, type and width; nextValue and step matter for an autoincrement field.
struct FoxField {
    const char* name;
    char type;
    // Bytes the field takes in each record. For a memo this is the size of the block number, not
    // of the text: 10 digits in FoxPro 2, 4 bytes in Visual FoxPro.
    int width;
    int decimals = 0;
    int flags = 0; // 0x02 may be null, 0x04 binary, 0x0C autoincrement
    // The number the next inserted row receives, not the last one given out. It lives in the
    // descriptor, so an insert has to change the header as well as add a record.
    uint32_t nextValue = 0;
    int step = 0;
};

// Size of the area after the field list that holds the path of the owning database. It is present,
// zero-filled, even when the table belongs to none, and the header length has to count it.
constexpr int kBacklink = 263;

// A table as the published layout describes it; Visual FoxPro versions carry the database link.
QByteArray foxTable(uchar version, const std::vector<FoxField>& fields,
                    const std::vector<QByteArray>& records, const QByteArray& backlink = {}) {
    // Every version but these two gets the Visual FoxPro layout. A table meant to have another old
    // version byte is therefore built as 0x03 and patched afterwards.
    const bool visual = version != 0xF5 && version != 0x03;
    // Starts at 1 for the deletion flag in front of the fields, a space for a live record and '*'
    // for a deleted one.
    int recordLength = 1;
    for (const auto& f : fields)
        recordLength += f.width;
    // The fixed part, 32 bytes for each field, the closing byte and the link area. For the 14
    // fields of kAllTypes that is 32 + 448 + 1 + 263 = 744, which is also where the first record
    // starts.
    const int headerLength = 32 + 32 * int(fields.size()) + 1 + (visual ? kBacklink : 0);
    QByteArray b(headerLength, '\0');
    b[0] = char(version);
    // Bytes 1 to 3 are the date of the last change, with the year counted from 1900: 15 March
    // 2024. The comparison after a write begins at byte 8, so this date is free to move.
    b[1] = char(124);
    b[2] = 3;
    b[3] = 15;
    b.replace(4, 4, le(records.size(), 4));
    b.replace(8, 2, le(uint32_t(headerLength), 2));
    b.replace(10, 2, le(uint32_t(recordLength), 2));
    b[28] = visual ? 0x04 : 0x00; // part of a database
    // Only Visual FoxPro marks the memo file in this byte; a FoxPro 2 table shows it through its
    // version byte 0xF5. With kAllTypes the result is 0x04 | 0x02 = 0x06.
    for (const auto& f : fields)
        if (visual && std::strchr("MGWP", f.type))
            b[28] = char(b[28] | 0x02); // has a memo file
    b[29] = char(0xC8);                 // Windows-1250
    // Field offsets count from the deletion flag, so the first field is at 1. In kAllTypes ID is
    // at 1, NAME at 5 and CODE at 15.
    int offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const int at = 32 + 32 * int(i);
        // No terminator is copied because the header is already zero. The name slot has 11 bytes,
        // so a name may have at most 10 characters, which _NullFlags uses up exactly.
        std::memcpy(b.data() + at, fields[i].name, std::strlen(fields[i].name));
        b[at + 11] = fields[i].type;
        b.replace(at + 12, 4, le(uint32_t(offset), 4));
        b[at + 16] = char(fields[i].width);
        b[at + 17] = char(fields[i].decimals);
        b[at + 18] = char(fields[i].flags);
        b.replace(at + 19, 4, le(fields[i].nextValue, 4));
        b[at + 23] = char(fields[i].step);
        offset += fields[i].width;
    }
    // Marks the end of the field list. It has to follow the last descriptor directly, since a
    // reader finds the number of fields by looking for it.
    b[32 + 32 * int(fields.size())] = 0x0D;
    if (visual)
        b.replace(headerLength - kBacklink, backlink.size(), backlink);
    for (const QByteArray& r : records) {
        // Catches a record built by hand that is a byte too long or short, which would shift every
        // later field and record. It is an EXPECT because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_EQ(r.size(), recordLength);
        b += r;
    }
    return b + '\x1a';
}

// A memo file with blocks of 64 bytes holding the memos given, from block 8 on.
QByteArray fptFile(const std::vector<QByteArray>& memos) {
    // The header of 512 bytes fills the first eight blocks of 64, which is why the first memo gets
    // block number 8.
    QByteArray f(512, '\0');
    f[7] = 64;
    // Each memo has a head of 8 bytes, a 1 and its length, and is padded to whole blocks: 14 bytes
    // of text make 22 and take one block, while 57 make 65 and take two. Memos of up to 56 bytes
    // thus have consecutive block numbers, which the records in the tests count on.
    for (const QByteArray& m : memos)
        f += (be32(1) + be32(uint32_t(m.size())) + m).leftJustified(int((8 + m.size() + 63) / 64 * 64), '\0');
    // The first four bytes hold the next free block, known only once all memos are in place. Three
    // short memos give (512 + 3 * 64) / 64 = 11.
    f.replace(0, 4, be32(uint32_t(f.size() / 64)));
    return f;
}

uint32_t be32At(const QByteArray& b, int at) {
    return (uint32_t(uchar(b[at])) << 24) | (uint32_t(uchar(b[at + 1])) << 16) |
           (uint32_t(uchar(b[at + 2])) << 8) | uchar(b[at + 3]);
}

// Takes the length from the second half of the memo's head and skips the 8 bytes of that head. The
// block size is fixed at 64, so it fits only files that fptFile started.
QByteArray fptMemoAt(const QByteArray& fpt, uint32_t block) {
    const int at = int(block) * 64;
    return fpt.mid(at + 8, int(be32At(fpt, at + 4)));
}

// Gives each test its own temporary directory behind the alias FOX. A test writes its files first,
// then calls connect(), then runs statements through exec() or failure(), which find the
// connection by the name foxconn.
class FoxProWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default locale belongs to the whole process. Setting it to C keeps the decimal
        // separator of number texts the same on every machine.
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        Session::instance().aliases().set(
            {QStringLiteral("FOX"), QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + dir.path()}});
    }
    void TearDown() override {
        // conn is still null when a test ends before connect(). Otherwise the connection leaves
        // the session before it is destroyed, because the session was given a plain pointer to it.
        if (conn) {
            conn->close();
            Session::instance().unregisterConnection(conn.get());
        }
    }

    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A connection made after the files are in place, as the user's connect makes one.
    void connect() {
        conn = std::make_unique<Connection>(QStringLiteral("foxconn"));
        Session::instance().registerConnection(conn.get());
        conn->setAliasName(QStringLiteral("FOX"));
    }

    // Returns what execSql reports, which the tests compare with the number of rows changed. An
    // EngineError is not caught here, so a statement that fails unexpectedly ends the test.
    int exec(const QString& sql) {
        Query q(QStringLiteral("q"), QStringLiteral("foxconn"));
        q.setSql(sql);
        return q.execSql();
    }

    // The error a statement ends in, or an empty text when it runs.
    QString failure(const QString& sql) {
        // Only EngineError counts as a refusal; any other exception still fails the test. A
        // statement that runs gives an empty text, which cannot contain the expected word, so a
        // missing error is noticed too.
        try {
            exec(sql);
        } catch (const EngineError& e) {
            return e.message();
        }
        return {};
    }

    // Declared before conn, so it is destroyed after it: the connection is gone before the
    // directory and its files are removed.
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
};

// Builds a Field over the table's own store and reads one value through it. The failure for an
// unknown name is needed because the empty QVariant returned then is null and would satisfy a
// check for null.
QVariant at(const FileTable& t, int row, const char* name) {
    for (size_t i = 0; i < t.fields().size(); ++i)
        if (t.fields()[i].name == QLatin1String(name))
            return Field(t.fields()[i], int(i), &t.store(), nullptr).valueAt(row);
    ADD_FAILURE() << "no field " << name;
    return {};
}

// Compares numbers as text, since a double cannot hold all 19 digits of 922337203685477.5807. An
// unknown name gives an empty text, which matches none of the expected values.
QString decimalAt(const FileTable& t, int row, const char* name) {
    for (size_t i = 0; i < t.fields().size(); ++i)
        if (t.fields()[i].name == QLatin1String(name))
            return Field(t.fields()[i], int(i), &t.store(), nullptr).decimalTextAt(row);
    return {};
}

// Every Visual FoxPro type in one table with a memo file, null flags, a deleted record and an
// autoincrement field. _NullFlags bits: NAME's length 0, NAME null 1, QTY null 2, STAMP null 3,
// NOTE null 4, DATA's length 5.
const std::vector<FoxField> kAllTypes = {{"ID", 'I', 4, 0, 0x0C, 3, 1},
                                         {"NAME", 'V', 10, 0, 0x02},
                                         {"CODE", 'C', 6},
                                         {"QTY", 'N', 8, 2, 0x02},
                                         {"RATE", 'F', 10, 3},
                                         {"PRICE", 'Y', 8, 4},
                                         {"RATIO", 'B', 8, 2},
                                         {"BORN", 'D', 8},
                                         {"STAMP", 'T', 8, 0, 0x02},
                                         {"OK", 'L', 1},
                                         {"NOTE", 'M', 4, 0, 0x02},
                                         {"PIC", 'W', 4, 0, 0x04},
                                         {"DATA", 'Q', 6},
                                         {"_NullFlags", '0', 1, 0, 0x05}};

// A value shorter than its field keeps its length in the last byte: "Éva" in width 10 is three
// bytes, six zeros and a 3. The value must be shorter than the width; one that fills the field has
// no length byte and leaves its bit in _NullFlags clear.
QByteArray varchar(const QByteArray& value, int width) {
    return value + QByteArray(width - value.size() - 1, '\0') + char(value.size());
}

TEST_F(FoxProWriteTest, everyVisualFoxProTypeIsWrittenBackAndReadValueByValue) {
    const QByteArray eva = cp1250(QStringLiteral("Éva"));
    const QByteArray note = cp1250(QStringLiteral("Hosszú jegyzet"));
    // A date and time is stored as two numbers, the Julian day, here 2460370, and the milliseconds
    // since midnight, here 49530123 for 13:45:30.123.
    const int64_t leap = QDate(2024, 2, 29).toJulianDay();
    // An 87-byte record in the order of kAllTypes. Currency counts ten-thousandths, so 123456 is
    // 12.3456. Memo blocks 8 and 9 are the first two memos of the file, and the flags 0x21 set
    // bits 0 and 5 because NAME and DATA both carry a length byte.
    const QByteArray first = " " + le(1, 4) + varchar(eva, 10) + "AB-1  " + "   12.50" + "     0.125" +
                             le(123456, 8) + leDouble(0.5) + "20240229" + le(uint64_t(leap), 4) +
                             le(((13 * 60 + 45) * 60 + 30) * 1000 + 123, 4) + "T" + le(8, 4) + le(9, 4) +
                             varchar("\x01\x02\x03", 6) + char(0x21);
    QByteArray deleted = first;
    deleted[0] = '*';
    deleted.replace(1, 4, le(7, 4));
    // The sum is the offset of NOTE, 72. It now points to block 10, the third memo, which no live
    // row uses, so only the deleted record can show whether that memo survived.
    deleted.replace(1 + 4 + 10 + 6 + 8 + 10 + 8 + 8 + 8 + 8 + 1, 4, le(10, 4));
    // Nulls where the field may be null, empty values elsewhere.
    const QByteArray second = " " + le(2, 4) + QByteArray(10, '\0') + "      " + QByteArray(8, ' ') +
                              QByteArray(10, ' ') + le(uint64_t(-1), 8) + leDouble(-1e100) +
                              QByteArray(8, ' ') + QByteArray(8, '\0') + "F" + le(0, 4) + le(0, 4) +
                              "ABCDEF" + char(0x1E);
    const QByteArray backlink = "..\\data\\bolt.dbc";
    const QString path = file("termek.dbf");
    writeBytes(path, foxTable(0x30, kAllTypes, {first, deleted, second}, backlink));
    writeBytes(file("termek.fpt"),
               fptFile({note, QByteArray("\x89PNG\r\n", 6), cp1250(QStringLiteral("Törölt"))}));
    const QByteArray before = readBytes(path);
    const int headerLength = uchar(before[8]) | (uchar(before[9]) << 8);
    const int recordLength = first.size();
    connect();

    // ID is left out, so the row takes 3 from the header. The price is quoted to stay out of
    // floating point: it is the largest currency value, 2^63 - 1 ten-thousandths. The stamp is the
    // last millisecond of its day, where rounding up would change the date.
    EXPECT_EQ(exec(QStringLiteral(
                  "INSERT INTO termek (NAME, CODE, QTY, RATE, PRICE, RATIO, BORN, STAMP, OK, NOTE, PIC, "
                  "DATA) VALUES ('Ödön', 'X1', 12.5, -0.001, '922337203685477.5807', 1e-300, "
                  "'1999-12-31', '2024-02-29 23:59:59.999', 1, 'Új jegyzet ő', X'00FF10', X'')")),
              1);
    EXPECT_EQ(exec(QStringLiteral("INSERT INTO termek (NAME, CODE, PRICE, RATIO, OK, DATA) "
                                  "VALUES ('1234567890', 'Z', -0.0001, 0, 0, X'010203040506')")),
              1);
    // -9999.99 takes all 8 characters of QTY, sign and point included. NAME already held a null,
    // while STAMP, NOTE and QTY lose theirs, so their bits in _NullFlags have to be cleared.
    EXPECT_EQ(exec(QStringLiteral(
                  "UPDATE termek SET NAME = NULL, QTY = -9999.99, STAMP = '2000-01-01 00:00:00.001', "
                  "NOTE = 'Második' WHERE ID = 2")),
              1);
    // ID 4 is the row inserted just before, which filled NAME and DATA to the last byte. It does
    // not come back as a record marked deleted: the count below is 4, not 5.
    EXPECT_EQ(exec(QStringLiteral("DELETE FROM termek WHERE ID = 4")), 1);

    const QByteArray after = readBytes(path);
    ASSERT_GE(after.size(), headerLength + 4 * recordLength);
    // The header keeps its flags, code page, descriptors and database link; the counter moved on.
    EXPECT_EQ(after.mid(8, 24), before.mid(8, 24));
    EXPECT_EQ(le32At(after, 4), 4u); // three rows and the deleted record
    // Two inserts took 3 and 4, and deleting row 4 does not give its number back.
    EXPECT_EQ(le32At(after, 32 + 19), 5u);
    // Covers everything from the first descriptor to the end of the database link. The counter is
    // the one allowed difference, so it is set back to 3 before the comparison.
    QByteArray descriptors = after.mid(32, headerLength - 32);
    descriptors.replace(19, 4, le(3, 4));
    EXPECT_EQ(descriptors, before.mid(32, headerLength - 32));
    // The untouched row is written byte for byte as it was (its memos keep their blocks), and the
    // deleted record stays where it was.
    EXPECT_EQ(after.mid(headerLength, recordLength), first);
    EXPECT_EQ(after.mid(headerLength + recordLength, recordLength), deleted);
    EXPECT_EQ(after.back(), '\x1a');

    // A fresh FileTable reads the files from disk, so nothing the connection holds can hide a bad
    // write. It leaves out deleted records: row 1 is ID 2, although that record is third in the
    // file.
    FileTable t;
    t.open(path);
    ASSERT_EQ(t.recordCount(), 3);
    const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 30, 123), Qt::UTC);
    EXPECT_EQ(at(t, 0, "NAME").toString(), QStringLiteral("Éva"));
    EXPECT_EQ(at(t, 0, "STAMP").toDateTime(), stamp);
    EXPECT_EQ(at(t, 0, "NOTE").toString(), QStringLiteral("Hosszú jegyzet"));
    EXPECT_EQ(at(t, 0, "PIC").toByteArray(), QByteArray("\x89PNG\r\n", 6));

    EXPECT_EQ(at(t, 1, "ID").toInt(), 2);
    EXPECT_TRUE(at(t, 1, "NAME").isNull());
    EXPECT_EQ(decimalAt(t, 1, "QTY"), QStringLiteral("-9999.99"));
    // The eight FF bytes are the integer -1, the smallest step below zero in a currency field.
    EXPECT_EQ(decimalAt(t, 1, "PRICE"), QStringLiteral("-0.0001"));
    EXPECT_DOUBLE_EQ(at(t, 1, "RATIO").toDouble(), -1e100);
    EXPECT_EQ(at(t, 1, "STAMP").toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0, 1), Qt::UTC));
    EXPECT_EQ(at(t, 1, "NOTE").toString(), QStringLiteral("Második"));
    EXPECT_TRUE(at(t, 1, "PIC").isNull());
    EXPECT_EQ(at(t, 1, "DATA").toByteArray(), QByteArray("ABCDEF"));

    EXPECT_EQ(at(t, 2, "ID").toInt(), 3); // the header's counter
    EXPECT_EQ(at(t, 2, "NAME").toString(), QStringLiteral("Ödön"));
    EXPECT_EQ(at(t, 2, "CODE").toString(), QStringLiteral("X1"));
    EXPECT_EQ(decimalAt(t, 2, "QTY"), QStringLiteral("12.50"));
    EXPECT_DOUBLE_EQ(at(t, 2, "RATE").toDouble(), -0.001);
    EXPECT_EQ(decimalAt(t, 2, "PRICE"), QStringLiteral("922337203685477.5807"));
    EXPECT_DOUBLE_EQ(at(t, 2, "RATIO").toDouble(), 1e-300);
    EXPECT_EQ(at(t, 2, "BORN").toDate(), QDate(1999, 12, 31));
    EXPECT_EQ(at(t, 2, "STAMP").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC));
    EXPECT_TRUE(at(t, 2, "OK").toBool());
    EXPECT_EQ(at(t, 2, "NOTE").toString(), QStringLiteral("Új jegyzet ő"));
    EXPECT_EQ(at(t, 2, "PIC").toByteArray(), QByteArray("\x00\xFF\x10", 3));
    // Qt treats a null and an empty byte array as equal, so this shows only that no bytes come
    // back.
    EXPECT_EQ(at(t, 2, "DATA").toByteArray(), QByteArray());

    // The deleted record's memo is still where it points.
    const QByteArray fpt = readBytes(file("termek.fpt"));
    EXPECT_EQ(fptMemoAt(fpt, 10), cp1250(QStringLiteral("Törölt")));
}

// The counter starts at 10 with step 5. The first insert takes 10 and leaves 15; the given 100
// lies past that, so the counter goes to 105; the last insert takes 105 and leaves 110.
TEST_F(FoxProWriteTest, autoincrementCountersKeepTheirStepAndMovePastGivenValues) {
    // Version 0x31 without memo fields: no memo file is needed or made.
    const std::vector<FoxField> fields = {{"ID", 'I', 4, 0, 0x0C, 10, 5}, {"NAME", 'C', 8}};
    const QString path = file("szamla.dbf");
    writeBytes(path, foxTable(0x31, fields, {" " + le(5, 4) + "Elso    "}));
    connect();
    exec(QStringLiteral("INSERT INTO szamla (NAME) VALUES ('a')"));
    exec(QStringLiteral("INSERT INTO szamla (ID, NAME) VALUES (100, 'b')"));
    exec(QStringLiteral("INSERT INTO szamla (NAME) VALUES ('c')"));

    FileTable t;
    t.open(path);
    ASSERT_EQ(t.recordCount(), 4);
    const int expected[] = {5, 10, 100, 105};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(at(t, r, "ID").toInt(), expected[r]) << r;
    const QByteArray after = readBytes(path);
    EXPECT_EQ(le32At(after, 32 + 19), 110u);
    EXPECT_EQ(uchar(after[32 + 23]), 5);
    EXPECT_FALSE(QFile::exists(file("szamla.fpt")));
    EXPECT_FALSE(QFile::exists(file("szamla.FPT")));
}

TEST_F(FoxProWriteTest, memosGrowAndShrinkAndUnchangedMemosKeepTheirBlocks) {
    // FoxPro 2 keeps block numbers as 10 digits, Visual FoxPro as 4 binary bytes.
    const QByteArray longText = cp1250(QString(300, QChar(0x0151)) + QStringLiteral(" vége"));
    // Each case holds the same two memo pointers as its format writes them. Only width and blocks
    // differ between the formats, so one test body serves both.
    const struct {
        const char* kind;
        uchar version;
        int width;
        QByteArray blocks[2];
    } cases[] = {{"FoxPro 2", 0xF5, 10, {"         8", "         9"}},
                 {"Visual FoxPro", 0x30, 4, {le(8, 4), le(9, 4)}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<FoxField> fields = {{"ID", 'N', 3}, {"NOTE", 'M', c.width}};
        const QString path = file("jegyzet.dbf");
        writeBytes(path,
                   foxTable(c.version, fields,
                            {" " + QByteArray("  1") + c.blocks[0], " " + QByteArray("  2") + c.blocks[1]}));
        writeBytes(file("jegyzet.fpt"), fptFile({"rövid", "marad"}));
        connect();

        // A change elsewhere in the row leaves the memo file as it is.
        const QByteArray fptBefore = readBytes(file("jegyzet.fpt"));
        // Rewriting the row must not store its memo again: the memo file has to stay identical,
        // including the next free block in its header.
        exec(QStringLiteral("UPDATE jegyzet SET ID = 3 WHERE ID = 2"));
        EXPECT_EQ(readBytes(file("jegyzet.fpt")), fptBefore);

        // The new text is 305 bytes in Windows-1250, where ő is a single byte. With its head it
        // needs five blocks, so it cannot fit in the single block the old memo had.
        exec(QStringLiteral("UPDATE jegyzet SET NOTE = '%1' WHERE ID = 1")
                 .arg(QString(300, QChar(0x0151)) + QStringLiteral(" vége")));
        FileTable grown;
        grown.open(path);
        EXPECT_EQ(at(grown, 0, "NOTE").toString().toUtf8(),
                  QTextCodec::codecForName("windows-1250")->toUnicode(longText).toUtf8());
        EXPECT_EQ(at(grown, 1, "NOTE").toString(), QStringLiteral("marad"));
        // The old file is a prefix of the new one: the table as it was still reads beside it.
        const QByteArray fptGrown = readBytes(file("jegyzet.fpt"));
        // The first four bytes are left out on both sides because the next free block has to move
        // when a memo is added.
        EXPECT_EQ(fptGrown.left(fptBefore.size()).mid(4), fptBefore.mid(4));
        // The next free block must lie exactly at the end of the file; otherwise a later memo
        // would overwrite an existing one or leave a gap.
        EXPECT_EQ(be32At(fptGrown, 0) * 64, uint32_t(fptGrown.size()));

        exec(QStringLiteral("UPDATE jegyzet SET NOTE = 'x' WHERE ID = 1"));
        exec(QStringLiteral("INSERT INTO jegyzet VALUES (4, NULL)"));
        exec(QStringLiteral("INSERT INTO jegyzet VALUES (5, '')"));
        FileTable shrunk;
        shrunk.open(path);
        ASSERT_EQ(shrunk.recordCount(), 4);
        EXPECT_EQ(at(shrunk, 0, "NOTE").toString(), QStringLiteral("x"));
        EXPECT_EQ(at(shrunk, 1, "NOTE").toString(), QStringLiteral("marad"));
        // A memo without text has no block, so NULL and '' both read back as null.
        EXPECT_TRUE(at(shrunk, 2, "NOTE").isNull());
        EXPECT_TRUE(at(shrunk, 3, "NOTE").isNull());

        // The next pass writes new files under the same names, so the connection to the old ones
        // has to go first. After reset() conn is null, and TearDown has nothing left to close.
        conn->close();
        Session::instance().unregisterConnection(conn.get());
        conn.reset();
    }
}

TEST_F(FoxProWriteTest, valuesTheFieldsCannotHoldFailNamingTheFieldAndLeaveTheFiles) {
    const QString path = file("hibas.dbf");
    const QByteArray row = " " + le(1, 4) + varchar("abc", 10) + "AB-1  " + "   12.50" + "     0.125" +
                           le(10000, 8) + leDouble(0.5) + "20240229" + le(2460370, 4) + le(0, 4) + "T" +
                           le(8, 4) + le(0, 4) + varchar("", 6) + char(0x21);
    writeBytes(path, foxTable(0x30, kAllTypes, {row}));
    writeBytes(file("hibas.fpt"), fptFile({"jegyzet"}));
    const QByteArray dbf = readBytes(path);
    const QByteArray fpt = readBytes(file("hibas.fpt"));
    connect();
    // Each value is just past a limit: 7 bytes for a width of 6, 2147483648 for a signed 32-bit
    // ID, and 123456.50 with 9 characters for a width of 8. 1.125 has one decimal too many and
    // must be refused, not rounded. Ω and 中 do not exist in Windows-1250, and PRICE has no null
    // flag.
    const struct {
        const char* set;
        const char* field;
    } cases[] = {{"CODE = 'hétbetű'", "CODE"},
                 {"NAME = '12345678901'", "NAME"},
                 {"NAME = 'Ω'", "NAME"},
                 {"NOTE = 'jegyzet 中'", "NOTE"},
                 {"DATA = X'01020304050607'", "DATA"},
                 {"ID = 2147483648", "ID"},
                 {"QTY = 123456.5", "QTY"},
                 {"QTY = 1.125", "QTY"},
                 {"PRICE = 1.23456", "PRICE"},
                 {"PRICE = NULL", "PRICE"},
                 {"STAMP = '0000-01-01 10:00:00'", "STAMP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const QString why = failure(QStringLiteral("UPDATE hibas SET %1").arg(QString::fromUtf8(c.set)));
        EXPECT_TRUE(why.contains(QLatin1String(c.field))) << why.toStdString();
        // Checked after every case, so a refused update cannot leave half a change, such as a memo
        // already added for a row that was then not written.
        EXPECT_EQ(readBytes(path), dbf);
        EXPECT_EQ(readBytes(file("hibas.fpt")), fpt);
    }
    // The row is still what the file holds.
    Query q(QStringLiteral("q"), QStringLiteral("foxconn"));
    // Asks through the connection that saw the failed updates, so a refused value left in its
    // memory would show here even though the files are unchanged.
    q.setSql(QStringLiteral("SELECT CODE, NOTE FROM hibas"));
    q.open();
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("AB-1"));
    EXPECT_EQ(q.field(1)->asString(), QStringLiteral("jegyzet"));
}

TEST_F(FoxProWriteTest, tablesWhosePartsWouldNotBeKeptStayReadOnly) {
    // A structural index the program would not update; a dBase III memo file.
    QByteArray indexed = foxTable(0x30, {{"ID", 'I', 4}}, {" " + le(1, 4)});
    // 0x01 says that a structural index exists. No .cdx file is created, so the refusal has to
    // come from this flag alone.
    indexed[28] = char(0x01 | 0x04);
    writeBytes(file("indexelt.dbf"), indexed);
    QByteArray dbt = foxTable(0x03, {{"ID", 'N', 3}, {"NOTE", 'M', 10}}, {"   1" + QByteArray(10, ' ')});
    // Built as 0x03 to get a header without the database link, then marked 0x83, a dBase III table
    // with a memo file.
    dbt[0] = char(0x83);
    writeBytes(file("regi.dbf"), dbt);
    writeBytes(file("regi.dbt"), QByteArray(512, '\0'));
    connect();
    const struct {
        const char* table;
        const char* sql;
        const char* reason;
    } cases[] = {{"indexelt.dbf", "DELETE FROM indexelt", ".cdx"},
                 {"regi.dbf", "UPDATE regi SET ID = 2", ".dbt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QByteArray before = readBytes(file(c.table));
        const QString why = failure(QString::fromLatin1(c.sql));
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        EXPECT_EQ(readBytes(file(c.table)), before);
    }
}

// LibreOffice's own dBase reader: tables written here must open there too (it reads no memo
// of a Visual FoxPro table, so the memo is checked in a FoxPro 2 table).
TEST_F(FoxProWriteTest, libreOfficeReadsWrittenTables) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const std::vector<FoxField> visual = {{"ID", 'I', 4, 0, 0x0C, 1, 1},
                                          {"NAME", 'C', 12},
                                          {"QTY", 'N', 8, 2},
                                          {"PRICE", 'Y', 8, 4},
                                          {"BORN", 'D', 8},
                                          {"STAMP", 'T', 8},
                                          {"OK", 'L', 1},
                                          {"RATIO", 'B', 8, 2}};
    // Both tables start without records, so every record LibreOffice reads was produced by the
    // driver.
    writeBytes(file("vfp.dbf"), foxTable(0x30, visual, {}));
    writeBytes(file("fox2.dbf"), foxTable(0xF5, {{"NAME", 'C', 12}, {"NOTE", 'M', 10}}, {}));
    writeBytes(file("fox2.fpt"), fptFile({}));
    connect();
    exec(QStringLiteral(
        "INSERT INTO vfp (NAME, QTY, PRICE, BORN, STAMP, OK, RATIO) VALUES ('Árvíztűrő', 12.5, "
        "'1234.5678', '2024-02-29', '2024-02-29 13:45:30', 1, 0.25)"));
    exec(QStringLiteral("INSERT INTO vfp (NAME, QTY, PRICE, OK, RATIO) VALUES ('Kovács', -3, 0, 0, -1.5)"));
    exec(QStringLiteral("INSERT INTO fox2 VALUES ('Első', 'Hosszú jegyzet ő')"));
    exec(QStringLiteral("INSERT INTO fox2 VALUES ('Második', NULL)"));

    // A profile of its own keeps this run apart from a LibreOffice the user may have open. It is
    // declared before the process, so it is removed after the process object is gone.
    QTemporaryDir profile;
    QProcess lo;
    // Character set 33 is Windows-1250 among LibreOffice's import options; 76 writes UTF-8.
    lo.start(soffice,
             {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
              QStringLiteral("--infilter=dBase:33"), QStringLiteral("--convert-to"),
              QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
              dir.path(), file("vfp.dbf"), file("fox2.dbf")});
    // Waits up to three minutes. The exit code is not looked at: a failed conversion shows below
    // as a missing CSV, which reads as empty and gives the wrong number of lines.
    ASSERT_TRUE(lo.waitForFinished(180000)) << "LibreOffice did not finish";
    const struct {
        const char* csv;
        std::vector<QStringList> rows; // what each data line holds among its cells
    } cases[] = {
        {"vfp.csv",
         {{QStringLiteral("1"), QStringLiteral("Árvíztűrő"), QStringLiteral("12.50"),
           QStringLiteral("1234.5678"), QStringLiteral("TRUE"), QStringLiteral("0.25")},
          {QStringLiteral("2"), QStringLiteral("Kovács"), QStringLiteral("-3.00"), QStringLiteral("FALSE"),
           QStringLiteral("-1.5")}}},
        {"fox2.csv",
         {{QStringLiteral("Első"), QStringLiteral("Hosszú jegyzet ő")}, {QStringLiteral("Második")}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        const QString csv = QString::fromUtf8(readBytes(file(c.csv)));
        const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The extra line is the header with the field names, which the loop below skips by reading
        // line r + 1.
        ASSERT_EQ(lines.size(), int(c.rows.size()) + 1)
            << csv.toStdString() << lo.readAllStandardError().toStdString();
        for (size_t r = 0; r < c.rows.size(); ++r) {
            // A plain split is enough because no expected value contains a comma. Cells are
            // searched by content rather than position, so the memo and date columns need no fixed
            // place.
            const QStringList cells = lines[int(r) + 1].split(QLatin1Char(','));
            for (const QString& v : c.rows[r])
                EXPECT_TRUE(cells.contains(v))
                    << v.toStdString() << " in " << lines[int(r) + 1].toStdString();
        }
    }
}

} // namespace
