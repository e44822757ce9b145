// Writes the seeds of the table fuzz targets: small tables of every type our writer writes, a
// keyed Paradox table, dBase tables with each kind of memo file, and a Paradox table whose memo
// and blob values pxlib wrote into an .mb file.
//   velmor_fuzz_seeds CORPUS_DIR     writes CORPUS_DIR/fuzz_dbase/* and CORPUS_DIR/fuzz_paradox/*

#include "engine/filetable.h"
#include "engine/filetables/paradoxcrypt.h"
#include "engine/filetables/pxlibdoc.h"
#include "engine/temporal.h"
#include "fuzzinput.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {

// Small tables are built in a temporary folder through our own writer or pxlib, or byte by byte in
// memory, and their bytes are stored under the corpus folder, one file per seed. The row samples
// go through the writer once per code page, and the Paradox one is then rewritten with a key and
// encrypted, each step starting from the file the step before left. Tables with a memo companion
// are packed with it in the form fuzzinput::unpack splits again; the others are stored as plain
// table bytes.
FieldDef field(const char* name, DataType type, StoreKind kind, int size = 0, int scale = 0) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.dataType = type;
    f.storeKind = kind;
    f.size = size;
    f.exact = scale > 0;
    f.precision = scale > 0 ? 12 : 0;
    f.scale = scale;
    return f;
}

// A few rows of every type, nulls included.
void sampleRows(std::vector<FieldDef>& fields, ResultStore& rows, bool paradox) {
    // The order here is the order in which the row loop below appends values, so a field added or
    // moved needs the same change there.
    fields = {field("NAME", DataType::String, StoreKind::Text, 20),
              field("SMALL", DataType::Smallint, StoreKind::Int16),
              field("COUNT", DataType::Integer, StoreKind::Int32),
              field("AMOUNT", DataType::Float, StoreKind::Int64, 0, 2),
              field("RATIO", DataType::Float, StoreKind::Double),
              field("DAY", DataType::Date, StoreKind::Int32),
              field("OK", DataType::Boolean, StoreKind::Int16)};
    if (paradox) {
        fields.push_back(field("AT", DataType::Time, StoreKind::Int32));
        fields.push_back(field("STAMP", DataType::DateTime, StoreKind::Int64));
        fields.push_back(field("PRICE", DataType::Currency, StoreKind::Double));
    }
    std::vector<StoreKind> kinds;
    for (const FieldDef& f : fields)
        kinds.push_back(f.storeKind);
    rows.reset(kinds);
    // The empty third name becomes a null. The accented letters of the first exist in both code
    // pages main writes, with different byte values for some of them.
    const QByteArray names[] = {QStringLiteral("Árvíztűrő").toUtf8(), QByteArrayLiteral("Kovacs"),
                                QByteArray()};
    for (int r = 0; r < 3; ++r) {
        int c = 0;
        if (names[r].isEmpty())
            rows.appendNull(c++);
        else
            rows.appendBytes(c++, names[r].constData(), size_t(names[r].size()));
        rows.appendInt(c++, -7 + r);
        rows.appendInt(c++, 100000 * r);
        // AMOUNT is a scaled integer with two decimals, so -123456 stands for -1234.56.
        rows.appendInt(c++, -123456 + r * 1000);
        r == 2 ? rows.appendNull(c++) : rows.appendDouble(c++, 0.125 * r);
        // Starts on a leap day, so the rows hold 29 February, 1 March and 2 March 2024.
        rows.appendInt(c++, temporal::fromDate(QDate(2024, 2, 29).addDays(r)));
        r == 1 ? rows.appendNull(c++) : rows.appendInt(c++, r % 2);
        if (paradox) {
            rows.appendInt(c++, int64_t(r) * 36000000);
            // A day number times the ticks of a day, plus the ticks since midnight, so that both
            // parts of the value are non-zero.
            rows.appendInt(c++,
                           (temporal::fromDate(QDate(2001, 9, 11)) + r) * temporal::ticksPerDay + 123450);
            rows.appendDouble(c++, 19.99 * r);
        }
        rows.finishRow();
    }
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeSeed(const QString& dir, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Copies the value as it lies in memory, which is little-endian on a little-endian host: 3 gives
// 03 00 00 00.
QByteArray le32(quint32 v) {
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}
// Shifts the bytes out, so the order does not depend on the host: 3 gives 00 00 00 03.
QByteArray be32(quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// A dBase table with a memo field whose memos are in blocks 1 and 2 of a memo file.
void memoSeeds(const QString& work, const QString& out) {
    std::vector<FieldDef> fields = {field("ID", DataType::Integer, StoreKind::Int32),
                                    field("NOTES", DataType::String, StoreKind::Text, 10)};
    ResultStore rows;
    rows.reset({StoreKind::Int32, StoreKind::Text});
    // The texts are block numbers, written as digits as a dBase memo field holds them; the middle
    // row has no memo.
    for (const char* block : {"1", "", "2"}) {
        rows.appendInt(0, 1);
        rows.appendBytes(1, block, std::strlen(block));
        rows.finishRow();
    }
    const QString path = work + QStringLiteral("/memo.dbf");
    writeFileTable(path, fields, rows);
    QByteArray table = fileBytes(path);
    // Skips the 32-byte file header and the 32-byte descriptor of ID, then goes to byte 11 of the
    // second descriptor, its type: offset 75.
    table[32 + 32 + 11] = 'M'; // the text field becomes the memo field that points at the blocks
    const auto block = [](QByteArray b, int size) { return b.leftJustified(size, '\0'); };
    const QByteArray first("First memo\r\nline two"), second("Second");
    // Block 0 is the header with the next free block, 3; each memo then fills one 512-byte block
    // and ends with two 0x1A bytes.
    const QByteArray dbase3 =
        block(le32(3), 512) + block(first + "\x1a\x1a", 512) + block(second + "\x1a\x1a", 512);
    QByteArray fox = block(be32(3), 512);
    fox[7] = 64;
    fox = fox.left(512) + block(be32(1) + be32(quint32(first.size())) + first, 64) +
          block(be32(1) + be32(quint32(second.size())) + second, 64);
    writeSeed(out, QStringLiteral("memo-dbase3"), fuzzinput::pack(table, dbase3));
    QByteArray foxTable = table;
    foxTable[0] = char(0xF5);
    writeSeed(out, QStringLiteral("memo-foxpro"), fuzzinput::pack(foxTable, fox));
}

// A Paradox table whose memo and blob values pxlib writes: short ones in the record, small ones
// in a shared block of the .mb file, a long one in a block of its own.
void paradoxMemoSeed(const QString& work, const QString& out) {
    using namespace filetables;
    const QString dbPath = work + QStringLiteral("/memo.db");
    const QString mbPath = work + QStringLiteral("/memo.mb");
    pxdoc_t* px = PX_new();
    // The array and the names come from the document's own allocator because pxlib keeps them as
    // part of the document.
    auto* pf = static_cast<pxfield_t*>(px->malloc(px, 3 * sizeof(pxfield_t), "seed"));
    pf[0] = {PX_strdup(px, "Id"), pxfLong, 4, 0};
    pf[1] = {PX_strdup(px, "Note"), pxfMemoBLOb, 20, 0};
    pf[2] = {PX_strdup(px, "Data"), pxfBLOb, 12, 0};
    FILE* fp = std::fopen(QFile::encodeName(dbPath).constData(), "w+b");
    FILE* bp = std::fopen(QFile::encodeName(mbPath).constData(), "w+b");
    if (!fp || !bp || PX_create_fp(px, pf, 3, fp, pxfFileTypNonIndexDB) < 0)
        return;
    // The blob file must be attached to the document before the first PX_put_data_blob, which
    // writes long values through it.
    pxblob_t* blob = PX_new_blob(px);
    PX_create_blob_fp(blob, bp);
    px->px_blob = blob;
    // 14 bytes 20 times is 280 bytes, too long for the record but small enough to share a block;
    // the long value below is 14 times 400, or 5600 bytes.
    QByteArray medium = QByteArray("a medium memo ").repeated(20);
    QByteArray big = QByteArray("\x01\x02\x03 long blob ").repeated(400);
    // The field widths added up, 4 + 20 + 12, which puts Note at offset 4 and Data at 24.
    char record[36];
    for (int r = 0; r < 3; ++r) {
        // Clears what the previous row left, so fields not set below stay zero, which Paradox
        // reads as blank: the third row has only its Id.
        std::memset(record, 0, sizeof record);
        PX_put_data_long(px, record, 4, r + 1);
        if (r == 0)
            PX_put_data_blob(px, record + 4, 20, const_cast<char*>("short"), 5);
        else if (r == 1)
            PX_put_data_blob(px, record + 4, 20, medium.data(), int(medium.size()));
        if (r == 1)
            PX_put_data_blob(px, record + 24, 12, big.data(), int(big.size()));
        PX_put_record(px, record);
    }
    PX_close(px);
    PX_delete(px);
    // Both streams are closed before fileBytes opens the files again, since buffered bytes would
    // otherwise be missing from the seed.
    std::fclose(fp);
    std::fclose(bp);
    writeSeed(out, QStringLiteral("memo-paradox"), fuzzinput::pack(fileBytes(dbPath), fileBytes(mbPath)));
}

// A Visual FoxPro table as its published layout describes it: an autoincrement integer, a
// date-time, a currency, a double, a varchar that may be null, a memo in the .fpt, _NullFlags.
void visualFoxProSeed(const QString& out) {
    struct Field {
        const char* name;
        char type;
        int width;
        int flags;
    };
    const Field fields[] = {{"ID", 'I', 4, 0x0C},        {"AT", 'T', 8, 0},       {"PRICE", 'Y', 8, 0},
                            {"RATIO", 'B', 8, 0},        {"NAME", 'V', 10, 0x02}, {"NOTE", 'M', 4, 0},
                            {"_NullFlags", '0', 1, 0x05}};
    const int count = int(sizeof fields / sizeof fields[0]);
    // With seven fields this is 32 + 224 + 1 + 263 = 520, or 0x0208, stored below as 08 02. The
    // 263 bytes after the terminator are the area Visual FoxPro keeps for the database link.
    const int headerLength = 32 + 32 * count + 1 + 263;
    QByteArray table(headerLength, '\0');
    table[0] = 0x31;
    table[4] = 2;
    table[8] = char(headerLength & 0xFF);
    table[9] = char(headerLength >> 8);
    // The record length, 44: the deletion flag and then the field widths in order. It must change
    // with any width in the list above.
    table[10] = 1 + 4 + 8 + 8 + 8 + 10 + 4 + 1;
    table[28] = 0x02;
    table[29] = char(0xC8);
    // Offset 0 of a record is its deletion flag, so ID starts at 1, AT at 5, and _NullFlags, the
    // last, at 43.
    int offset = 1;
    for (int i = 0; i < count; ++i) {
        char* d = table.data() + 32 + 32 * i;
        std::memcpy(d, fields[i].name, std::strlen(fields[i].name));
        d[11] = fields[i].type;
        d[12] = char(offset);
        d[16] = char(fields[i].width);
        d[18] = char(fields[i].flags);
        offset += fields[i].width;
    }
    table[32 + 32 * count] = 0x0D;
    const auto le = [](uint64_t v, int n) {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char(v >> (8 * i));
        return b;
    };
    // The date-time is a Julian day and milliseconds, 29 February 2024 13:45:30.123; the currency
    // has four decimals, 12.3456; the double is 0.5. The last byte of NAME holds its length, 3, as
    // bit 0 of _NullFlags says. The memo number 8 times the 64-byte block size is 512, where the
    // memo starts.
    table += " " + le(1, 4) + le(2460370, 4) + le(49530123, 4) + le(123456, 8) +
             le(0x3FE0000000000000ull, 8) + QByteArray("abc\0\0\0\0\0\0\x03", 10) + le(8, 4) + char(0x01);
    // Bit 1 of _NullFlags makes NAME null here; the currency is the smallest negative step,
    // -0.0001, and memo number 0 means no memo.
    table += " " + le(2, 4) + le(0, 8) + le(uint64_t(-1), 8) + le(0, 8) + QByteArray(10, '\0') + le(0, 4) +
             char(0x02);
    QByteArray fpt(512, '\0');
    fpt[7] = 64;
    // Each memo starts with its type and its length, both big-endian: 1 for text, then 5 bytes.
    fpt += (QByteArray("\0\0\0\x01\0\0\0\x05", 8) + "memo!").leftJustified(64, '\0');
    writeSeed(out, QStringLiteral("visual-foxpro"), fuzzinput::pack(table, fpt));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    const QString dbaseDir = corpus + QStringLiteral("/fuzz_dbase");
    const QString paradoxDir = corpus + QStringLiteral("/fuzz_paradox");
    // Removed with its contents when main returns; only what writeSeed stored remains.
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    for (const bool paradox : {false, true}) {
        std::vector<FieldDef> fields;
        ResultStore rows;
        sampleRows(fields, rows, paradox);
        const QString path =
            work.filePath(paradox ? QStringLiteral("types.db") : QStringLiteral("types.dbf"));
        // Both rounds write the same path, so the bytes are taken before the next round replaces
        // them.
        for (const char* codePage : {"windows-1250", "IBM852"}) {
            FileTableWriteOptions options;
            options.codePage = QString::fromLatin1(codePage);
            writeFileTable(path, fields, rows, options);
            writeSeed(paradox ? paradoxDir : dbaseDir,
                      QStringLiteral("types-%1").arg(QLatin1String(codePage)), fileBytes(path));
        }
        if (paradox) {
            // Keyed on its first field: records in key order, as Paradox keeps them.
            FileTable written;
            written.readStructure(path);
            FileTableLayout layout = written.layout();
            layout.primaryKeyFields = 1;
            FileTableWriteOptions options;
            // Only a pointer is set, so layout has to live until writeFileTable returns.
            options.layout = &layout;
            writeFileTable(path, written.fields(), rows, options);
            writeSeed(paradoxDir, QStringLiteral("keyed"), fileBytes(path));
            // Encrypted with a key in the header of a Paradox 7 table.
            QByteArray secret = fileBytes(path);
            const uint32_t key = 0x5A3C1F07;
            for (int i = 0; i < 4; ++i)
                secret[0x5C + i] = char(key >> (8 * i));
            // The casts keep bytes of 0x80 and above from turning negative, and the shift binds
            // before the or: bytes 00 08 give 2048. Byte 5 is the block size in units of 1024
            // bytes.
            const int headerSize = uint8_t(secret[2]) | uint8_t(secret[3]) << 8;
            writeSeed(paradoxDir, QStringLiteral("encrypted"),
                      filetables::encryptParadoxBlocks(secret, headerSize, uint8_t(secret[5]) * 1024, key));
        }
    }
    memoSeeds(work.path(), dbaseDir);
    visualFoxProSeed(dbaseDir);
    paradoxMemoSeed(work.path(), paradoxDir);
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
