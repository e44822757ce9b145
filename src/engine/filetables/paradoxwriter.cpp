/*
 * Writes a Paradox table into a temporary file and hands back the moves that put it, and its
 * primary index if it has a key, in place. The first append fixes the record structure, from a
 * given layout or from the field definitions and the first rows, and has pxlib create the header.
 * Each row is then encoded into a zeroed record and passed to the block writer, which fills the
 * data blocks itself. Finishing ends the block chain, puts the final counts into the header,
 * writes the index and closes the file. Rows of a keyed table must arrive in key order.
 */
#include "engine/filetables/paradoxwriter.h"

#include "common/writecheck.h"
#include "engine/datatype.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/paradoxindex.h"
#include "engine/filetables/paradoxvalues.h"
#include "engine/filetables/pxlibdoc.h"
#include "engine/filetables/tablefiles.h"
#include "engine/filetables/writerfields.h"
#include "engine/temporal.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace filetables {
namespace {

constexpr int kNameLength = 25;
// The same offset as in the reader, taken off here, so that 1 Jan 0001 (Julian day 1721426) is
// written as day 1.
constexpr int64_t kJulianDayOfDayZero = 1721425;

// Where a field goes in the record and how its bytes are made. The widths of all targets in field
// order add up to the record size, and RecordEncoder finds each field by adding them.
struct PxTarget {
    int type = pxfAlpha;
    int size = 0;  // as in the header (BCD: decimals)
    int width = 0; // bytes in the record
    int decimals = 0;
};

[[noreturn]] void throwTooManyDecimals(const QString& path, const QString& field, int decimals) {
    throwStructure(path, field,
                   QStringLiteral("has %1 decimals, this program writes Paradox numbers of at most 18 digits")
                       .arg(decimals));
}

// Column i of the layout must describe field i. Only alpha and bytes columns take their width from
// the layout; the other types have a fixed one. Types that cannot be written throw here, before a
// file is created.
std::vector<PxTarget> targetsFromLayout(const QString& path, const std::vector<FieldDef>& fields,
                                        const FileTableLayout& layout) {
    std::vector<PxTarget> targets(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const FileTableLayout::Column& c = layout.columns[i];
        PxTarget& t = targets[i];
        switch (c.type) {
        case pxfAlpha:
        case pxfBytes:
            t = {c.type, c.size, c.size, 0};
            break;
        case pxfShort:
            t = {pxfShort, 2, 2, 0};
            break;
        case pxfLong:
        case pxfAutoInc:
        case pxfDate:
        case pxfTime:
            t = {c.type, 4, 4, 0};
            break;
        case pxfNumber:
        case pxfCurrency:
        case pxfTimestamp:
            t = {c.type, 8, 8, 0};
            break;
        case pxfLogical:
            t = {pxfLogical, 1, 1, 0};
            break;
        case pxfBCD:
            t = {pxfBCD, c.decimals, 17, c.decimals};
            break;
        default:
            throwStructure(
                path, fields[i].name,
                QStringLiteral("is a memo, blob or graphic field, which this program does not write"));
        }
    }
    return targets;
}

// An alpha field as wide as the longest value when the field gives no size.
int alphaSize(const FieldDef& f, int col, const ResultStore& rows, const Field& reader, QTextCodec* codec) {
    // A given size above 255 is cut to 255. A value longer than that is refused later by
    // encodeAlpha, not shortened.
    if (f.size > 0)
        return qMin(f.size, 255);
    int size = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        QByteArray b;
        // The size only grows, up to 255: at 5, a value of 3 bytes leaves 5 and one of 300 gives
        // 255. A text the code page cannot hold is passed over here and reported when its row is
        // encoded.
        if (!rows.isNull(r, col) && encodeText(codec, reader.valueAt(r).toString(), b))
            size = qBound(size, int(b.size()), 255);
    }
    // A column of nulls or empty texts still needs a field of one byte.
    return qMax(size, 1);
}

PxTarget targetFor(const QString& path, const FieldDef& f, int alpha) {
    switch (f.dataType) {
    case DataType::String:
    case DataType::FixedChar:
    case DataType::WideString:
        return {pxfAlpha, alpha, alpha, 0};
    case DataType::Smallint:
        return {pxfShort, 2, 2, 0};
    // Word goes with Integer because a short field ends at 32767.
    case DataType::Word:
    case DataType::Integer:
        return {pxfLong, 4, 4, 0};
    case DataType::Largeint:
        // A long field has 32 bits, so 64-bit integers go into a BCD field without decimals.
        return {pxfBCD, 0, 17, 0};
    case DataType::Boolean:
        return {pxfLogical, 1, 1, 0};
    case DataType::Date:
        return {pxfDate, 4, 4, 0};
    case DataType::Time:
        return {pxfTime, 4, 4, 0};
    case DataType::DateTime:
        return {pxfTimestamp, 8, 8, 0};
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        // Exact numbers become BCD so that their decimals survive. The remaining kinds are tried
        // in turn: digits kept as text, then doubles.
        if (f.exact) {
            if (f.scale > 18)
                throwTooManyDecimals(path, f.name, f.scale);
            return {pxfBCD, f.scale, 17, f.scale};
        }
        if (isBytesKind(f.storeKind)) {
            // Digits no integer holds: a BCD field while its 32 digits take them, else their text.
            if (f.precision <= 32 && f.scale <= 18)
                return {pxfBCD, f.scale, 17, f.scale};
            // Two more than the digits, for a sign and a point: a precision of 40 gives a width of
            // 42.
            const int width = qMin(f.precision + 2, 255);
            return {pxfAlpha, width, width, 0};
        }
        return f.dataType == DataType::Currency ? PxTarget{pxfCurrency, 8, 8, 0}
                                                : PxTarget{pxfNumber, 8, 8, 0};
    default:
        throwStructure(path, f.name,
                       QStringLiteral("has the type %1, which this program cannot write to a Paradox table")
                           .arg(dataTypeName(f.dataType)));
    }
}

// Puts each row's values into a record, in Paradox's byte forms (all-zero bytes are null).
class RecordEncoder {
public:
    // Messages name row r as rowBase + r (from 0): rows may come in blocks.
    RecordEncoder(const QString& path, pxdoc_t* px, const std::vector<FieldDef>& fields,
                  const ResultStore& rows, const std::vector<PxTarget>& targets, const QString& codePage,
                  qint64 rowBase)
        : m_path(path), m_px(px), m_fields(fields), m_rows(rows), m_targets(targets), m_codePage(codePage),
          m_codec(codecNamed(codePage)), m_readers(fieldReaders(fields, rows)), m_rowBase(rowBase) {}

    // The record must be all zeros on entry. A null field is left untouched, and its zero bytes
    // are what marks it as null.
    void encode(qsizetype r, char* record) const {
        int offset = 0;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            char* data = record + offset;
            offset += m_targets[i].width;
            if (!m_readers[i]->isNullAt(r))
                encodeValue(int(i), r, data);
        }
    }

private:
    void encodeValue(int i, qsizetype r, char* data) const {
        const PxTarget& t = m_targets[size_t(i)];
        const Field& f = *m_readers[size_t(i)];
        const QString& name = m_fields[size_t(i)].name;
        switch (t.type) {
        case pxfAlpha:
            encodeAlpha(t, f, name, r, data);
            break;
        case pxfShort: {
            const qint64 v = f.decimalTextAt(r).toLongLong();
            // -32768 is refused too: with its sign bit turned over it would be two zero bytes and
            // read back as null.
            if (v < -32767 || v > 32767)
                throwValue(m_path, m_rowBase + r, name,
                           QStringLiteral("%1 is outside the short field's range").arg(v));
            PX_put_data_short(m_px, data, 2, short(v));
            break;
        }
        case pxfBytes: {
            const std::string_view b = m_rows.bytesAt(r, i);
            if (qsizetype(b.size()) > t.size)
                throwValue(m_path, m_rowBase + r, name,
                           QStringLiteral("the value is %1 bytes long, the field holds %2")
                               .arg(b.size())
                               .arg(t.size));
            // A value shorter than the field leaves the zeros of the cleared record behind it.
            std::memcpy(data, b.data(), b.size());
            break;
        }
        case pxfLong:
        case pxfAutoInc: {
            // The lowest value of each integer type is stored as all zero bytes, which is null.
            const int64_t v = f.intAt(r);
            if (v <= std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                throwValue(m_path, m_rowBase + r, name,
                           QStringLiteral("%1 is outside the long field's range").arg(v));
            PX_put_data_long(m_px, data, 4, int(v));
            break;
        }
        case pxfBCD:
            encodeBcd(t, f, i, r, data);
            break;
        case pxfNumber:
        case pxfCurrency: {
            const double v = f.floatAt(r);
            // Neither infinity nor NaN is written.
            if (!std::isfinite(v))
                throwValue(m_path, m_rowBase + r, name,
                           QStringLiteral("%1 is not a number a Paradox field can hold").arg(v));
            PX_put_data_double(m_px, data, 8, v);
            break;
        }
        case pxfLogical:
            PX_put_data_byte(m_px, data, 1, f.intAt(r) ? 1 : 0);
            break;
        case pxfDate: {
            const QDate d = f.valueAt(r).toDate();
            if (!d.isValid() || d.year() < 1)
                throwValue(m_path, m_rowBase + r, name, QStringLiteral("the date is before the year 1"));
            PX_put_data_long(m_px, data, 4, int(d.toJulianDay() - kJulianDayOfDayZero));
            break;
        }
        case pxfTime:
            // Ticks are tenths of a millisecond, and the field holds whole milliseconds, so the
            // last decimal digit of the tick count is dropped.
            PX_put_data_long(m_px, data, 4, int(f.intAt(r) / 10));
            break;
        case pxfTimestamp: {
            // The reverse of readTimestamp: days and the rest of the day are worked out apart and
            // then added as milliseconds. One second into day 1 gives 86400000 + 1000 = 86401000.
            const int64_t ticks = f.intAt(r);
            const int64_t day = ticks / temporal::ticksPerDay - kJulianDayOfDayZero;
            if (day < 0)
                throwValue(m_path, m_rowBase + r, name, QStringLiteral("the timestamp is before the year 1"));
            PX_put_data_double(m_px, data, 8,
                               double(day) * 86400000.0 + double((ticks % temporal::ticksPerDay) / 10));
            break;
        }
        }
    }

    void encodeAlpha(const PxTarget& t, const Field& f, const QString& name, qsizetype r, char* data) const {
        // Numbers too wide for a BCD field end up in alpha fields; those kept as decimal text are
        // written from their digits.
        const QString text = f.isDecimalText() ? f.decimalTextAt(r) : f.valueAt(r).toString();
        QByteArray bytes;
        if (!encodeText(m_codec, text, bytes))
            throwValue(m_path, m_rowBase + r, name, unencodableReason(m_codec, text, m_codePage));
        // The length is counted in bytes of the code page, not in characters, and a longer text
        // stops the write instead of being cut.
        if (bytes.size() > t.size)
            throwValue(m_path, m_rowBase + r, name,
                       QStringLiteral("the text is %1 bytes long in the code page %2, the field holds %3")
                           .arg(bytes.size())
                           .arg(m_codePage)
                           .arg(t.size));
        if (!bytes.isEmpty())
            std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    }

    // The value as plain decimal text. Fields read from a table describe its numbers as text,
    // while the rows written with them may still hold scaled integers or doubles.
    QByteArray bcdText(const PxTarget& t, const Field& f, int i, qsizetype r) const {
        const StoreKind kind = m_rows.kind(i);
        const FieldDef& def = m_fields[size_t(i)];
        // The definition says text but the rows hold integers: 1250 with 2 decimals stands for
        // 12.50.
        if (isBytesKind(def.storeKind) && isIntKind(kind))
            return scaledToText(m_rows.intAt(r, i), t.decimals).toLatin1();
        // Formatting with the target's decimals rounds the double, so normalizedDecimal finds no
        // extra digits to refuse.
        if (isBytesKind(def.storeKind) && kind == StoreKind::Double)
            return QByteArray::number(m_rows.doubleAt(r, i), 'f', t.decimals);
        return f.decimalTextAt(r).toLatin1();
    }

    void encodeBcd(const PxTarget& t, const Field& f, int i, qsizetype r, char* data) const {
        const QByteArray given = bcdText(t, f, i, r);
        // Brings the text to exactly the field's decimals, as putParadoxBcd needs: with 2 decimals
        // "12.5" becomes "12.50". "12.505" gives none and ends in the error below.
        const std::optional<QByteArray> text =
            normalizedDecimal(std::string_view(given.constData(), size_t(given.size())), t.decimals, 32);
        if (!text || !putParadoxBcd(*text, t.decimals, data))
            throwValue(m_path, m_rowBase + r, m_fields[size_t(i)].name,
                       QStringLiteral("the number %1 does not fit the field's 32 digits with %2 decimals")
                           .arg(QString::fromLatin1(given))
                           .arg(t.decimals));
    }

    // References, not copies: an encoder serves one block of rows and must not outlive it. append
    // makes a new one for each call.
    const QString& m_path;
    pxdoc_t* m_px;
    const std::vector<FieldDef>& m_fields;
    const ResultStore& m_rows;
    const std::vector<PxTarget>& m_targets;
    const QString& m_codePage;
    QTextCodec* m_codec;
    std::vector<std::unique_ptr<Field>> m_readers;
    qint64 m_rowBase;
};

// Writes the data blocks in one pass after the header, each filled with records (pxlib's
// PX_put_record looks for the last block from the first one for every record). Every block
// names the next one; finish() ends the chain at the last.
class BlockWriter {
public:
    // The stream must already stand at firstBlockAt, as blocks are written one after another
    // without seeking. Six bytes of each block are its own header: 2048-byte blocks with 100-byte
    // records hold (2048 - 6) / 100 = 20.
    BlockWriter(const QString& path, FILE* fp, long firstBlockAt, int blockSize, int recordSize)
        : m_path(path), m_fp(fp), m_firstBlockAt(firstBlockAt), m_recordSize(recordSize),
          m_perBlock((blockSize - 6) / recordSize), m_block(size_t(blockSize), 0) {}

    void add(const char* record) {
        std::memcpy(m_block.data() + 6 + size_t(m_inBlock) * size_t(m_recordSize), record,
                    size_t(m_recordSize));
        // A full block is written at once, so between calls the buffer has room for at least one
        // more record.
        if (++m_inBlock == m_perBlock)
            flush();
    }
    void finish() {
        if (m_inBlock > 0)
            flush();
        // Without records there is no block whose link would need ending.
        if (m_number == 0)
            return;
        // flush gave the last block a link to one after it. Its first two bytes are overwritten
        // with 0, at firstBlockAt + 2 * blockSize for a chain of three blocks.
        const long lastAt = m_firstBlockAt + long(m_number - 1) * long(m_block.size());
        const char none[2] = {0, 0};
        if (std::fflush(m_fp) != 0 || std::fseek(m_fp, lastAt, SEEK_SET) != 0 ||
            std::fwrite(none, 1, 2, m_fp) != 2 || std::fflush(m_fp) != 0)
            throwWriteFailed(m_path, systemReason(errno));
    }
    int blocks() const { return m_number; }
    int perBlock() const { return m_perBlock; }

private:
    // Block headers are little-endian, unlike the big-endian values in the records.
    void put16(int at, int v) {
        m_block[size_t(at)] = char(v & 0xFF);
        m_block[size_t(at) + 1] = char((v >> 8) & 0xFF);
    }
    void flush() {
        // Block numbers are kept in two bytes, so 65,535 is the highest one.
        if (m_number == 65535)
            throwCannotWrite(m_path, QStringLiteral("its rows need more than 65,535 data blocks"));
        ++m_number;
        put16(0, m_number + 1);                   // next block; the last is set to none at the end
        put16(2, m_number - 1);                   // previous block
        // 20 records of 100 bytes give 1900, and a single record gives 0. A block is never flushed
        // empty, so the value does not go below 0.
        put16(4, (m_inBlock - 1) * m_recordSize); // bytes of records after the first
        if (std::fwrite(m_block.data(), 1, m_block.size(), m_fp) != m_block.size())
            throwWriteFailed(m_path, systemReason(errno));
        // Cleared so that a last block that is only partly filled does not carry records of the
        // one before it.
        std::fill(m_block.begin(), m_block.end(), 0);
        m_inBlock = 0;
    }

    QString m_path;
    FILE* m_fp;
    long m_firstBlockAt;
    int m_recordSize;
    int m_perBlock;
    std::vector<char> m_block;
    int m_inBlock = 0;
    // The number of blocks written so far, which is also the number of the latest one.
    int m_number = 0;
};

// The counter of autoinc fields never goes back, and never stays below a value given.
int lastAutoIncrement(int autoInc, const std::vector<PxTarget>& targets, const ResultStore& rows) {
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].type == pxfAutoInc)
            for (qsizetype r = 0; r < rows.rowCount(); ++r)
                if (!rows.isNull(r, int(i)))
                    autoInc = int(
                        std::clamp<int64_t>(rows.intAt(r, int(i)), autoInc, std::numeric_limits<int>::max()));
    return autoInc;
}

pxfield_t* pxFieldsFor(pxdoc_t* px, const std::vector<PxTarget>& targets,
                       const std::vector<QByteArray>& names) {
    // pxlib takes over the field list and frees it with the document.
    auto* pxFields = static_cast<pxfield_t*>(px->malloc(px, targets.size() * sizeof(pxfield_t), "fields"));
    for (size_t i = 0; i < targets.size(); ++i) {
        pxFields[i].px_fname = PX_strdup(px, names[i].constData());
        pxFields[i].px_ftype = char(targets[i].type);
        // pxlib takes the width of a BCD field in the record as its length and the decimals
        // separately, whereas PxTarget::size holds the decimals.
        pxFields[i].px_flen = targets[i].type == pxfBCD ? 17 : targets[i].size;
        pxFields[i].px_fdc = targets[i].decimals;
    }
    return pxFields;
}

} // namespace

// What exists only while the file is being written. Members are destroyed from the last to the
// first, so the pxlib document goes before its context, the stream and the temporary file it
// depends on.
struct ParadoxAppender::Open {
    std::unique_ptr<TempTable> temp;
    FilePtr fp;
    PxContext ctx;
    PxDocPtr px;
    pxfield_t* pxFields = nullptr;
    std::vector<PxTarget> targets;
    std::unique_ptr<BlockWriter> blocks;
    std::vector<char> record;
    int autoInc = 0;
};

// Only checks the counts; no file is created until the first append or finish. The layout is read
// again by those calls, so it must stay alive until finish returns.
ParadoxAppender::ParadoxAppender(const QString& path, const std::vector<FieldDef>& fields,
                                 const QString& codePage, const FileTableLayout* layout)
    : m_path(path), m_fields(fields), m_codePage(codePage), m_layout(layout) {
    if (fields.empty() || fields.size() > 255)
        throwCannotWrite(path,
                         QStringLiteral("a Paradox table has 1 to 255 fields, not %1").arg(fields.size()));
    m_keyFields = layout ? layout->primaryKeyFields : 0;
    if (m_keyFields < 0 || m_keyFields > int(fields.size()))
        throwCannotWrite(path, QStringLiteral("its key of %1 fields does not fit its %2 fields")
                                   .arg(m_keyFields)
                                   .arg(fields.size()));
}

// Defined here because destroying m_open needs the complete Open type.
ParadoxAppender::~ParadoxAppender() = default;

// The structure is fixed by the first rows: alpha fields without a size fit them.
void ParadoxAppender::start(const ResultStore& rows) {
    // Built in a local and moved to m_open as the last step. If anything below throws, the
    // half-made parts are released and the appender does not count as started.
    auto o = std::make_unique<Open>();
    QTextCodec* codec = codecNamed(m_codePage);
    if (m_layout) {
        o->targets = targetsFromLayout(m_path, m_fields, *m_layout);
    } else {
        const std::vector<std::unique_ptr<Field>> readers = fieldReaders(m_fields, rows);
        for (size_t i = 0; i < m_fields.size(); ++i)
            o->targets.push_back(
                targetFor(m_path, m_fields[i], alphaSize(m_fields[i], int(i), rows, *readers[i], codec)));
    }
    int recordSize = 0;
    for (const PxTarget& t : o->targets)
        recordSize += t.width;
    // A block has at most 32 KB, 6 bytes of them its header, so a record may take up to 32762
    // bytes and still fit in one block.
    if (recordSize > 32 * 1024 - 6)
        throwCannotWrite(m_path, QStringLiteral("its records would be %1 bytes long").arg(recordSize));

    o->temp = std::make_unique<TempTable>(m_path, QStringLiteral("db"));
    // Cleared so that the message below cannot show the reason of an earlier failure.
    errno = 0;
    o->fp = openFile(o->temp->path(), "w+b");
    if (!o->fp)
        throwWriteFailed(m_path, QStringLiteral("the file cannot be created: %1").arg(systemReason(errno)));
    o->px = newPxDoc(o->ctx);
    pxdoc_t* px = o->px.get();
    if (!px)
        throwCannotWrite(m_path, QStringLiteral("the Paradox library cannot start"));
    std::vector<QByteArray> names;
    // Names from a layout are used byte for byte, so a table written back keeps them. Otherwise
    // they are made from the field names within kNameLength.
    if (m_layout)
        for (const auto& c : m_layout->columns)
            names.push_back(c.name);
    else
        names = fieldNames(m_fields, codec, kNameLength);
    o->pxFields = pxFieldsFor(px, o->targets, names);
    // pxlib's own messages ("Could not fill header with zeros..") say less than the system's
    // reason for the failed write beneath them.
    errno = 0;
    if (PX_create_fp(px, o->pxFields, int(m_fields.size()), o->fp.get(),
                     m_keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0)
        throwWriteFailed(m_path, errno ? systemReason(errno)
                                       : QStringLiteral("the Paradox library cannot create it"));
    pxhead_t* head = px->px_head;
    // The header fields set from here on change only in memory; finish has the header written.
    head->px_doscodepage = m_layout ? m_layout->paradoxCodePage : paradoxNumberFor(m_codePage);
    head->px_primarykeyfields = m_keyFields;
    if (m_layout) {
        head->px_sortorder = char(m_layout->sortOrder);
        o->autoInc = m_layout->lastAutoIncrement;
    }
    const int blockSize = head->px_maxtablesize * 1024;
    // BlockWriter writes from the present position, so the stream is placed right behind the
    // header.
    if (std::fseek(o->fp.get(), long(head->px_headersize), SEEK_SET) != 0)
        throwWriteFailed(m_path, systemReason(errno));
    o->blocks =
        std::make_unique<BlockWriter>(m_path, o->fp.get(), long(head->px_headersize), blockSize, recordSize);
    o->record.resize(size_t(recordSize) + 16);
    m_open = std::move(o);
}

void ParadoxAppender::append(const ResultStore& rows, const std::vector<qsizetype>* order) {
    // A width taken from these first rows stays fixed: a longer text in a later call is refused by
    // the encoder.
    if (!m_open)
        start(rows);
    Open& o = *m_open;
    if (m_layout)
        o.autoInc = lastAutoIncrement(o.autoInc, o.targets, rows);
    // Without an order, rows of earlier calls count in messages: after 500 rows, row 3 of this
    // block is named as 500 + 3. With an order, r is already the row's place in the caller's rows.
    const RecordEncoder encoder(m_path, o.px.get(), m_fields, rows, o.targets, m_codePage,
                                order ? 0 : m_rows);
    const qsizetype count = order ? qsizetype(order->size()) : rows.rowCount();
    for (qsizetype i = 0; i < count; ++i) {
        // Cleared for every record, as encode skips nulls. Otherwise a null would show the value
        // of the record before it.
        std::fill(o.record.begin(), o.record.end(), 0);
        encoder.encode(order ? (*order)[size_t(i)] : i, o.record.data());
        o.blocks->add(o.record.data());
    }
    m_rows += count;
}

FileMoves ParadoxAppender::finish() {
    // Nothing was appended: the file is still created, with its header and no data blocks.
    if (!m_open)
        start(ResultStore());
    Open& o = *m_open;
    // Must come before the counts are read, since it may write one more block that is only partly
    // filled.
    o.blocks->finish();
    pxdoc_t* px = o.px.get();
    pxhead_t* head = px->px_head;
    // Only a layout brings a counter to carry on; without one pxlib's own value stays.
    if (m_layout)
        head->px_autoinc = o.autoInc;
    const int blockCount = o.blocks->blocks();
    head->px_numrecords = int(m_rows);
    head->px_fileblocks = unsigned(blockCount);
    head->px_firstblock = blockCount > 0 ? 1 : 0;
    head->px_lastblock = unsigned(blockCount);
    // The room in all blocks, not the records in them: 45 records in 3 blocks of 20 give 60.
    head->px_theonumrecords = blockCount * o.blocks->perBlock();
    // The header names the table after its file, as Paradox does (not after the temporary
    // file); setting the name writes the header with the counts above.
    o.ctx.error.clear();
    errno = 0;
    if (PX_set_tablename(px, QFile::encodeName(QFileInfo(m_path).fileName()).constData()) < 0 ||
        !o.ctx.error.isEmpty())
        throwWriteFailed(m_path,
                         errno ? systemReason(errno) : QStringLiteral("its header cannot be written"));
    FileMoves moves;
    const QString indexPath = familyFile(m_path, QStringLiteral("px"));
    // Needs the open document and its field list, which pxlib frees with the document, so the
    // index is written before px is reset.
    if (m_keyFields > 0)
        moves.push_back(writePrimaryIndex(m_path, indexPath, px, o.pxFields, m_keyFields));
    else if (QFileInfo::exists(indexPath))
        moves.push_back({QString(), indexPath}); // the index of the table this one replaces
    // The document works on the same stream, so it is closed before the stream is.
    o.px.reset();
    // The stream's error flag also shows an earlier failed write. By then errno may be 0, and EIO
    // stands in for it.
    if (std::fflush(o.fp.get()) != 0 || std::ferror(o.fp.get()))
        throwWriteFailed(m_path, systemReason(errno ? errno : EIO));
    // Closed by hand, because buffered data may fail to reach the disk only now and the smart
    // pointer could not report that.
    if (std::fclose(o.fp.release()) != 0)
        throwWriteFailed(m_path, systemReason(errno));
    // The table comes first in the list, ahead of its index. The temporary file is released only
    // after the stream has closed without an error.
    moves.insert(moves.begin(), o.temp->release());
    return moves;
}

FileMoves writeParadoxTable(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                            const QString& codePage, const FileTableLayout* layout) {
    ParadoxAppender appender(path, fields, codePage, layout);
    const int keyFields = layout ? layout->primaryKeyFields : 0;
    // The order is worked out before the first append, so a duplicate key throws before any file
    // is created.
    if (keyFields > 0) {
        // A keyed table keeps its records in key order.
        const std::vector<qsizetype> order = keyOrder(path, fields, rows, keyFields, codecNamed(codePage));
        appender.append(rows, &order);
    } else {
        appender.append(rows);
    }
    return appender.finish();
}

} // namespace filetables
