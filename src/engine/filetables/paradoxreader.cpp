/*
 * Turns the bytes of a Paradox table into field definitions, a layout for writing the table back
 * and, when asked, rows in a column store. The header is parsed first, and the rest works from its
 * result: the code page, the layout, the fields with their store kinds, and last the records. The
 * field mapping and the record reader both switch on the column type and must agree, since one
 * picks the store kind the other appends to. Memo and blob values come from the record itself or
 * from the .mb file, which is opened at the first value that needs it.
 */
#include "engine/filetables/paradoxreader.h"

#include "engine/errormap.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/paradoxblobs.h"
#include "engine/filetables/paradoxheader.h"
#include "engine/filetables/paradoxvalues.h"
#include "engine/temporal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>
#include <cmath>
#include <optional>

namespace filetables {
namespace {

constexpr int64_t kJulianDayOfDayZero = 1721425; // Paradox counts days from 1 Jan 0001 as day 1

// Paradox keeps a table's secondary indexes in files named after it with the extensions
// .X01 ... and .Y01 ... (letter case varies).
bool hasSecondaryIndexes(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QStringList family =
        QDir(info.absolutePath()).entryList({info.completeBaseName() + QStringLiteral(".*")}, QDir::Files);
    static const QRegularExpression secondary(QStringLiteral("^[XY][0-9A-F][0-9A-F]$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The wildcard also finds files of other tables: for a table "a" it matches "a.b.X01", whose
    // complete base name is "a.b". Comparing the base names again leaves those out.
    for (const QString& name : family)
        if (QFileInfo(name).completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0 &&
            secondary.match(QFileInfo(name).suffix()).hasMatch())
            return true;
    return false;
}

// The store kind set here has to suit what RecordReader::readValue appends for the same type. A
// BCD column, for one, is Text because readBcd appends digits, and a date is Int32 because a day
// number is appended.
FieldDef fieldFor(const ParadoxColumn& c, QTextCodec* codec) {
    FieldDef f;
    f.name = decodeText(codec, c.name.constData(), int(c.name.size()));
    switch (c.type) {
    case pxAlpha:
        f.dataType = DataType::String;
        f.size = c.size;
        f.storeKind = StoreKind::Text;
        break;
    case pxShort:
        f.dataType = DataType::Smallint;
        f.storeKind = StoreKind::Int16;
        break;
    case pxLong:
    case pxAutoInc:
        f.dataType = DataType::Integer;
        f.storeKind = StoreKind::Int32;
        break;
    case pxNumber:
        f.dataType = DataType::Float;
        f.storeKind = StoreKind::Double;
        break;
    case pxCurrency:
        f.dataType = DataType::Currency;
        f.storeKind = StoreKind::Double;
        break;
    case pxBcd:
        // Up to 32 digits: kept as exact decimal text, which no integer type holds.
        f.dataType = DataType::BCD;
        f.precision = 32;
        // The size of a BCD column is its number of decimals, not its width in the record.
        f.scale = c.size;
        f.storeKind = StoreKind::Text;
        break;
    case pxDate:
        f.dataType = DataType::Date;
        f.storeKind = StoreKind::Int32;
        break;
    case pxTime:
        f.dataType = DataType::Time;
        f.storeKind = StoreKind::Int32;
        break;
    case pxTimestamp:
        f.dataType = DataType::DateTime;
        f.storeKind = StoreKind::Int64;
        break;
    case pxLogical:
        f.dataType = DataType::Boolean;
        f.storeKind = StoreKind::Int16;
        break;
    case pxBytes:
        f.dataType = DataType::Bytes;
        f.size = c.size;
        f.storeKind = StoreKind::Binary;
        break;
    case pxMemo:
        f.dataType = DataType::Memo;
        f.storeKind = StoreKind::LongText;
        break;
    case pxFmtMemo:
        f.dataType = DataType::FmtMemo;
        f.storeKind = StoreKind::LongText;
        break;
    default: // blobs, OLE, graphics
        f.dataType = DataType::Blob;
        f.storeKind = StoreKind::Binary;
        break;
    }
    return f;
}

void readLayout(const TableBytes& table, const ParadoxHeader& h, TableContents& out) {
    out.layout.paradox = true;
    out.layout.paradoxCodePage = h.codePage;
    // Only a file of type 0 gives its count of key fields. With any other type the layout says 0,
    // and a table written from it gets no primary index.
    out.layout.primaryKeyFields = h.fileType == 0 ? h.primaryKeyFields : 0;
    out.layout.lastAutoIncrement = int(h.autoIncrement);
    out.layout.sortOrder = h.sortOrder;
    bool hasBlobs = false;
    for (const ParadoxColumn& c : h.columns) {
        // BCD columns are turned into the form the writer expects: the size becomes the 17 bytes
        // in the record, and the header's size moves to the decimals.
        out.layout.columns.push_back({c.name, c.type, c.type == pxBcd ? 17 : c.size,
                                      c.type == pxBcd ? c.size : 0, c.type == pxAutoInc});
        hasBlobs = hasBlobs || isParadoxBlob(c.type);
    }
    // Only the first reason that applies is kept, so an encrypted table with blobs is reported as
    // encrypted. A table with none of them keeps its reason unset here.
    if (h.encryption != 0)
        out.layout.readOnlyReason = QStringLiteral("it is encrypted");
    else if (hasSecondaryIndexes(table.path))
        out.layout.readOnlyReason =
            QStringLiteral("its secondary indexes (.Xnn, .Ynn) would not be kept up to date");
    else if (hasBlobs)
        out.layout.readOnlyReason =
            QStringLiteral("its memo and blob fields are not written back by this program");
}

// Reads the records of one table, block by block along the chain, into its store.
class RecordReader {
public:
    // The codec is looked up from out.codePage, so that must be set before a reader is made. The
    // three references are kept, so what they name must outlive the reader.
    RecordReader(const TableBytes& table, const ParadoxHeader& h, TableContents& out)
        : m_table(table), m_header(h), m_out(out), m_codec(codecNamed(out.codePage)) {}

    void readAll() {
        int row = 0;
        for (const ParadoxBlock& block : m_header.chain) {
            // Blocks are numbered from 1 and begin with 6 bytes of their own before the records.
            // With a header and blocks of 2048 bytes, the records of block 3 start at 2048 + 2 *
            // 2048 + 6 = 6150.
            const char* records = m_header.data.constData() + m_header.headerSize +
                                  qint64(block.number - 1) * m_header.blockSize + 6;
            // The row number runs on from block to block, as messages count records through the
            // whole table in chain order.
            for (int i = 0; i < block.records; ++i, ++row) {
                m_row = row;
                readRecord(records + qsizetype(i) * m_header.recordSize);
            }
        }
    }

private:
    [[noreturn]] void bad(const ParadoxColumn& c, const QString& what) const {
        throwInvalid(m_table.path,
                     QStringLiteral("record %1, field %2: %3").arg(m_row + 1).arg(name(c), what));
    }
    // A damaged header may leave a field without a name: the field's number then says which.
    QString name(const ParadoxColumn& c) const {
        // The number comes from the distance between addresses, so c must be an element of
        // m_header.columns and not a copy.
        if (c.name.isEmpty())
            return QStringLiteral("#%1").arg(&c - m_header.columns.data() + 1);
        return decodeText(m_codec, c.name.constData(), int(c.name.size()));
    }

    void appendText(int col, const char* data, qsizetype size) {
        const QByteArray utf8 = decodeText(m_codec, data, int(size)).toUtf8();
        m_out.store.appendBytes(col, utf8.constData(), size_t(utf8.size()));
    }

    void readRecord(const char* record) {
        for (size_t i = 0; i < m_header.columns.size(); ++i) {
            const ParadoxColumn& c = m_header.columns[i];
            const char* data = record + c.offset;
            // The null test comes before the type is looked at, so it holds for every type: an
            // alpha field without text is read as null, not as an empty string.
            if (allZero(data, c.width))
                m_out.store.appendNull(int(i));
            else
                readValue(int(i), c, data);
        }
        // Each column has had exactly one value or null appended by now, which keeps the columns
        // of the store equally long.
        m_out.store.finishRow();
    }

    void readValue(int col, const ParadoxColumn& c, const char* data) {
        ResultStore& store = m_out.store;
        switch (c.type) {
        case pxAlpha:
            // A text ends at its first zero byte, or at the field's full width when there is none.
            appendText(col, data, qsizetype(qstrnlen(data, size_t(c.width))));
            break;
        case pxShort:
            store.appendInt(col, paradoxShort(data));
            break;
        case pxLong:
        case pxAutoInc:
            store.appendInt(col, paradoxLong(data));
            break;
        case pxDate:
            // Day 1 becomes 1721426, the Julian day of 1 Jan 0001, which QDate takes as it is.
            store.appendInt(col, int64_t(paradoxLong(data)) + kJulianDayOfDayZero);
            break;
        case pxTime:
            store.appendInt(col, int64_t(paradoxLong(data)) * 10); // milliseconds -> ticks
            break;
        case pxNumber:
        case pxCurrency:
            store.appendDouble(col, paradoxDouble(data));
            break;
        case pxTimestamp:
            readTimestamp(col, c, data);
            break;
        case pxLogical:
            store.appendInt(col, paradoxLogical(data) ? 1 : 0);
            break;
        case pxBcd:
            readBcd(col, c, data);
            break;
        case pxBytes:
            // Bytes fields keep their full width, trailing zeros included, since the record does
            // not say how many were given.
            store.appendBytes(col, data, size_t(c.width));
            break;
        default:
            readBlob(col, c, data);
            break;
        }
    }

    void readTimestamp(int col, const ParadoxColumn& c, const char* data) {
        const double ms = paradoxDouble(data);
        // The check comes before the rounding, because a value that is not finite or is too large
        // has no int64_t form. The upper limit is about 4.6 million days.
        if (!std::isfinite(ms) || ms < 0 || ms > 4e14)
            bad(c, QStringLiteral("the timestamp cannot be read"));
        // Rounding to whole milliseconds first keeps the day and the rest consistent. 86401000
        // gives day 1 and 1000 ms, which is 10000 ticks into that day.
        const int64_t whole = int64_t(std::llround(ms));
        const int64_t day = whole / 86400000;
        m_out.store.appendInt(col,
                              (day + kJulianDayOfDayZero) * temporal::ticksPerDay + (whole % 86400000) * 10);
    }

    void readBcd(int col, const ParadoxColumn& c, const char* data) {
        const std::optional<QByteArray> text = paradoxBcdText(data, c.size);
        if (!text)
            bad(c, QStringLiteral("the number cannot be read"));
        m_out.store.appendBytes(col, text->constData(), size_t(text->size()));
    }

    void readBlob(int col, const ParadoxColumn& c, const char* data) {
        const ParadoxBlobRef ref = paradoxBlobRef(data, c.width);
        QByteArray value;
        // A reference may have bytes that are not zero and still have length 0; such a value is
        // null as well.
        if (ref.length == 0) {
            m_out.store.appendNull(col);
            return;
        }
        // Pointer 0 means that the whole value sits in the leader inside the record. The length
        // comes from the file, so it is held against the leader's size before the copy.
        if (ref.pointer == 0) {
            if (ref.length > uint32_t(ref.leaderSize))
                bad(c, QStringLiteral("its value of %1 bytes is said to be in the record, which holds %2")
                           .arg(ref.length)
                           .arg(ref.leaderSize));
            value = QByteArray(ref.leader, qsizetype(ref.length));
        } else {
            value = blobFile(c).read(ref.pointer, ref.length);
        }
        // Memo texts are converted from the table's code page to UTF-8, while other blobs are
        // stored byte for byte.
        if (c.type == pxMemo || c.type == pxFmtMemo)
            appendText(col, value.constData(), value.size());
        else
            m_out.store.appendBytes(col, value.constData(), size_t(value.size()));
    }

    const ParadoxBlobFile& blobFile(const ParadoxColumn& c) {
        // Opened once and kept for later records. A table whose values all fit in their records
        // can thus be read without its .mb file.
        if (!m_blobs) {
            FamilyFile mb = m_table.family(QStringLiteral("mb"));
            if (!mb.data)
                throw engineError(
                    EngineCondition::InvalidFile, 0,
                    QStringLiteral("%1: record %2, field %3 cannot be read: its value is in the table's .mb "
                                   "file, which is missing.")
                        .arg(nativePath(m_table.path))
                        .arg(m_row + 1)
                        .arg(name(c)));
            m_blobs.emplace(mb.path, std::move(*mb.data));
        }
        return *m_blobs;
    }

    const TableBytes& m_table;
    const ParadoxHeader& m_header;
    TableContents& m_out;
    QTextCodec* m_codec;
    std::optional<ParadoxBlobFile> m_blobs;
    int m_row = 0;
};

} // namespace

void readParadox(const TableBytes& table, bool withRows, TableContents& out) {
    const ParadoxHeader h = readParadoxHeader(table);
    // Must come before the record reader is made, which takes its codec from this name.
    out.codePage = codePageForParadox(h.codePage);
    QTextCodec* codec = codecNamed(out.codePage);
    readLayout(table, h, out);
    std::vector<StoreKind> kinds;
    for (const ParadoxColumn& c : h.columns) {
        out.fields.push_back(fieldFor(c, codec));
        kinds.push_back(out.fields.back().storeKind);
    }
    // Done even without rows, so the store has its columns in field order and simply holds no
    // records.
    out.store.reset(kinds);
    if (!withRows)
        return;
    RecordReader(table, h, out).readAll();
}

} // namespace filetables
