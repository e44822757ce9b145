// What the file table tests share: files written byte by byte, field layouts for hand-made
// dBase and Paradox headers, a scratch folder and a data set in memory to write from.
#pragma once

#include "engine/errormap.h"
#include "engine/filetable.h"
#include "engine/filetables/paradoxcrypt.h"
#include "engine/temporal.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>
// pxlib's header declares C functions without extern "C".
extern "C" {
#include <paradox.h>
}
#include <cstring>
#include <functional>
#include <shapefil.h>

// Contains ő and ű in both cases, which windows-1250 and IBM852 can encode but windows-1252
// cannot, so a wrong code page shows up as changed text.
inline const QString kHungarian = QStringLiteral("Árvíztűrő tükörfúrógép ŐŰőű");

// A file that cannot be opened gives an empty array, so a missing file and an empty one look the
// same to the caller.
inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A failed open is a fatal gtest failure, but ASSERT_TRUE only returns from this helper; the
// calling test goes on.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray encode(const char* codePage, const QString& text) {
    return QTextCodec::codecForName(codePage)->fromUnicode(text);
}

// dBase fixture through shapelib; each value is the raw text of the field (null: blanks).
struct DbfFieldSpec {
    const char* name;
    char type;
    int width;
    int decimals;
};

// Each row needs at least as many values as there are fields, because the inner loop indexes
// rows[r] by field number.
inline void makeDbf(const QString& path, int ldid, const std::vector<DbfFieldSpec>& fields,
                    const std::vector<std::vector<QByteArray>>& rows) {
    // shapelib takes the language byte as a decimal number in this form: 0xC8 becomes "LDID/200".
    const QByteArray cp = "LDID/" + QByteArray::number(ldid);
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), cp.constData());
    ASSERT_NE(h, nullptr);
    for (const auto& f : fields)
        ASSERT_GE(DBFAddNativeFieldType(h, f.name, f.type, f.width, f.decimals), 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < fields.size(); ++c) {
            QByteArray v = rows[r][c];
            if (v.isEmpty())
                v = QByteArray(fields[c].width, ' ');
            // Numbers are right-aligned by hand, so "42" in a field of width 5 gets three leading
            // blanks. A null is already as wide as its field and gets none.
            if (fields[c].type == 'N' || fields[c].type == 'F')
                v = QByteArray(fields[c].width - v.size(), ' ') + v;
            // The direct call stores the text as given, without shapelib's number formatting, so a
            // test decides the exact characters in the field.
            ASSERT_TRUE(DBFWriteAttributeDirectly(h, int(r), int(c), v.data()));
        }
    DBFClose(h);
}

// Paradox fixture through pxlib; fill writes one record's fields into its buffer.
struct PxFieldSpec {
    const char* name;
    int type;
    int len;
    int decimals;
};

// A record is the fields' bytes laid end to end, so len must be the stored byte length. With
// lengths 4 and 10 the record takes 14 bytes and fill gets pointers to offsets 0 and 4.
inline void makeParadox(const QString& path, int codePage, const std::vector<PxFieldSpec>& fields, int rows,
                        const std::function<void(pxdoc_t*, int row, std::vector<char*>& at)>& fill,
                        const QString& blobPath = QString()) {
    pxdoc_t* px = PX_new();
    ASSERT_NE(px, nullptr);
    // The array and the names come from the document's own allocator, and nothing here frees them
    // separately.
    auto* pf = static_cast<pxfield_t*>(px->malloc(px, fields.size() * sizeof(pxfield_t), "test"));
    int size = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        pf[i].px_fname = PX_strdup(px, fields[i].name);
        pf[i].px_ftype = char(fields[i].type);
        pf[i].px_flen = fields[i].len;
        pf[i].px_fdc = fields[i].decimals;
        size += fields[i].len;
    }
    FILE* fp = std::fopen(QFile::encodeName(path).constData(), "w+b");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(PX_create_fp(px, pf, int(fields.size()), fp, pxfFileTypNonIndexDB), 0);
    // The header exists only once PX_create_fp has run, so the code page cannot be set earlier.
    px->px_head->px_doscodepage = codePage;
    FILE* bp = nullptr;
    if (!blobPath.isEmpty()) {
        // pxlib writes long memo and blob values into the .mb file of the document's blob.
        bp = std::fopen(QFile::encodeName(blobPath).constData(), "w+b");
        ASSERT_NE(bp, nullptr);
        pxblob_t* blob = PX_new_blob(px);
        ASSERT_EQ(PX_create_blob_fp(blob, bp), 0);
        px->px_blob = blob;
    }
    std::vector<char> rec(static_cast<size_t>(size), 0);
    for (int r = 0; r < rows; ++r) {
        // Clears the previous row, so a field that fill leaves alone is all zeros, which Paradox
        // reads as null.
        std::fill(rec.begin(), rec.end(), 0);
        std::vector<char*> at;
        int off = 0;
        for (const auto& f : fields) {
            at.push_back(rec.data() + off);
            off += f.len;
        }
        fill(px, r, at);
        ASSERT_GE(PX_put_record(px, rec.data()), 0);
    }
    // The document goes first because it still works on the two streams; they were opened here, so
    // they are closed here.
    PX_close(px);
    PX_delete(px);
    std::fclose(fp);
    if (bp)
        std::fclose(bp);
}

// Low byte first: 0x1234 at offset 6 puts 0x34 in byte 6 and 0x12 in byte 7.
inline void put16(QByteArray& b, int at, int v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
inline void put32(QByteArray& b, int at, uint32_t v) {
    put16(b, at, int(v & 0xFFFF));
    put16(b, at + 2, int(v >> 16));
}

// A linear congruential generator, so the same seed gives the same bytes in every run. Bits 16 to
// 23 are used because the lowest bits repeat quickly; seed 1 starts with 0xC6.
inline QByteArray randomBytes(int n, uint32_t seed) {
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = char(seed >> 16);
    }
    return b;
}

inline uint16_t codeOf(const EngineError& e) {
    return e.entries().isEmpty() ? 0 : e.entries().first().engineCode;
}

// Runs f, which must throw EngineError; returns it.
inline EngineError expectEngineError(const std::function<void()>& f) {
    // Only EngineError is caught here; an exception of another type passes through to the caller.
    try {
        f();
    } catch (const EngineError& e) {
        return e;
    }
    // ADD_FAILURE is used because a fatal assertion cannot return from a function with a result.
    // The caller gets an error without a message and continues.
    ADD_FAILURE() << "no EngineError thrown";
    return EngineError(0, 0, QString());
}

// gtest builds a new fixture object for each test, so each one starts with an empty folder that is
// removed when the object goes.
class FileTableTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
    // Hidden files are listed too and the order is by name, so two listings can be compared
    // directly to find a stray file.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

// A data set in memory, column by column.
struct DataSet {
    std::vector<FieldDef> fields;
    ResultStore store;
    // An exact column holds integers scaled by a power of ten: with scale 2, -12345678 stands for
    // -123456.78.
    void add(const QString& name, DataType type, StoreKind kind, int size = 0, bool exact = false,
             int precision = 0, int scale = 0) {
        FieldDef f;
        f.name = name;
        f.dataType = type;
        f.storeKind = kind;
        f.size = size;
        f.exact = exact;
        f.precision = precision;
        f.scale = scale;
        fields.push_back(f);
    }
    // Must follow the last add and precede the first value, since the store takes its columns from
    // the fields known at this point.
    void start() {
        std::vector<StoreKind> kinds;
        for (const auto& f : fields)
            kinds.push_back(f.storeKind);
        store.reset(kinds);
    }
    // The length passed is in UTF-8 bytes, not characters: "ő" counts as two.
    void text(int col, const QString& t) {
        const QByteArray b = t.toUtf8();
        store.appendBytes(col, b.constData(), size_t(b.size()));
    }
};

// The position of the field definition doubles as the column number in the store, so both must be
// in the same order. Case is ignored, and an unknown name fails the test and gives an invalid
// QVariant.
inline QVariant valueOf(const FileTable& t, int row, const QString& field) {
    for (size_t i = 0; i < t.fields().size(); ++i)
        if (t.fields()[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return Field(t.fields()[i], int(i), &t.store(), nullptr).valueAt(row);
    ADD_FAILURE() << "no field " << field.toStdString();
    return {};
}

// Three rows: hard values, all nulls, then plain ones with a zero and a false that must stay
// distinct from null.
inline DataSet sampleDataSet() {
    DataSet d;
    d.add(QStringLiteral("Name"), DataType::String, StoreKind::Text, 40);
    d.add(QStringLiteral("Qty"), DataType::Integer, StoreKind::Int32);
    d.add(QStringLiteral("Big"), DataType::Largeint, StoreKind::Int64);
    d.add(QStringLiteral("Price"), DataType::Float, StoreKind::Int64, 0, true, 10, 2);
    d.add(QStringLiteral("Ratio"), DataType::Float, StoreKind::Double);
    d.add(QStringLiteral("Born"), DataType::Date, StoreKind::Int32);
    d.add(QStringLiteral("Active"), DataType::Boolean, StoreKind::Int16);
    d.start();
    d.text(0, kHungarian);
    d.store.appendInt(1, -2147483647);
    d.store.appendInt(2, 9007199254740993LL); // not representable as a double
    d.store.appendInt(3, -12345678);          // -123456.78
    d.store.appendDouble(4, 0.1);
    d.store.appendInt(5, temporal::fromDate(QDate(1956, 10, 23)));
    d.store.appendInt(6, 1);
    d.store.finishRow();
    // A null is appended to each of the seven columns, so that they all stay the same length
    // before finishRow.
    for (int c = 0; c < 7; ++c)
        d.store.appendNull(c);
    d.store.finishRow();
    d.text(0, QStringLiteral("plain"));
    d.store.appendInt(1, 0);
    d.store.appendInt(2, -1);
    d.store.appendInt(3, 5);
    d.store.appendDouble(4, -2.5e6);
    d.store.appendInt(5, temporal::fromDate(QDate(2000, 1, 1)));
    d.store.appendInt(6, 0);
    d.store.finishRow();
    return d;
}
