/*
 * Writes rows to a new dBase III table through a temporary file, or hands over to rewriteDbase
 * when the layout carries the table's old header. DbaseAppender takes the rows in chunks: the
 * first append fixes the field types and widths and writes the header, and each row then becomes
 * one record of constant length. finish() adds the end mark, goes back to fill in the record count
 * and releases the file for moving. The appender must not be used after finish(), which closes its
 * file.
 */
#include "engine/filetables/dbasewriter.h"

#include "common/writecheck.h"
#include "engine/datatype.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/dbaserewriter.h"
#include "engine/filetables/dbasevalues.h"
#include "engine/filetables/tablefiles.h"
#include "engine/filetables/writerfields.h"

#include <QDate>
#include <QTextCodec>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace filetables {
namespace {

// A descriptor has 11 bytes for the name, the last of them kept zero as its end; the type letter
// follows at byte 11.
constexpr int kNameLength = 10;

// The fewest decimals (at most 15) that write a double so it reads back as itself.
int decimalsFor(double v) {
    // Tries from the shortest form up: 3.0 needs 0 decimals, and 0.25 fails with 0 and 1 and
    // returns 2.
    for (int d = 0; d <= 15; ++d) {
        const QByteArray s = QByteArray::number(v, 'f', d);
        if (s.toDouble() == v)
            return d;
    }
    return 15; // the write checks that the rounding is below the double's own precision
}

std::vector<DbfTarget> targetsFromLayout(const QString& path, const std::vector<FieldDef>& fields,
                                         const FileTableLayout& layout) {
    std::vector<DbfTarget> targets(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const FileTableLayout::Column& c = layout.columns[i];
        // Type 0 is tested on its own because strchr would find it as the end of the string. The
        // layout must have a column for each field.
        if (!c.type || !std::strchr("CNFDL", c.type))
            throwStructure(path, fields[i].name,
                           QStringLiteral("has the dBase type '%1', which this program does not write")
                               .arg(QChar::fromLatin1(char(c.type))));
        targets[i] = {char(c.type), c.size, c.decimals};
    }
    return targets;
}

DbfTarget targetFor(const QString& path, const FieldDef& f) {
    switch (f.dataType) {
    case DataType::String:
    case DataType::FixedChar:
    case DataType::WideString:
        // Width 0 means the length is not known yet; fitTargetsToData sets it from the rows.
        return {'C', f.size > 0 ? qMin(f.size, 254) : 0, 0};
    case DataType::Smallint:
        // The integer widths fit the longest value with its sign: -32768 takes 6 characters,
        // -2147483648 takes 11 and the lowest 64-bit integer takes 20.
        return {'N', 6, 0};
    case DataType::Integer:
        return {'N', 11, 0};
    case DataType::Word:
        return {'N', 5, 0};
    case DataType::Largeint:
        return {'N', 20, 0};
    case DataType::Boolean:
        return {'L', 1, 0};
    case DataType::Date:
        return {'D', 8, 0};
    // dBase III has no field for a time of day or a moment: both go as ISO text, which sorts
    // in time order and which every reader shows as it is.
    case DataType::DateTime:
        return {'C', dbfDateTimeWidth, 0};
    case DataType::Time:
        return {'C', dbfTimeWidth, 0};
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        if (f.exact) {
            // Leaves room for a digit before the point and stops at 17 digits, also when the
            // precision is unknown. The width adds a sign, and a point if there are decimals:
            // precision 10 with scale 2 gives 12 characters.
            const int precision = qBound(f.scale + 1, f.precision > 0 ? f.precision : 18, 17);
            return {'N', precision + (f.scale > 0 ? 2 : 1), f.scale};
        }
        if (isBytesKind(f.storeKind)) {
            // Digits no integer holds (DECIMAL(65), BIGINT UNSIGNED): a number field where its
            // 20 characters take them with sign and point, else their text.
            const int width = qMax(f.precision, 1) + (f.scale > 0 ? 2 : 1);
            // DECIMAL(65,30) would need 65 + 2 = 67 characters, so it becomes a text field of that
            // width.
            return width <= 20 ? DbfTarget{'N', width, f.scale} : DbfTarget{'C', qMin(width, 254), 0};
        }
        // -1 marks the decimals as open until fitTargetsToData has seen the values.
        return {'N', 20, -1};
    default:
        throwStructure(path, f.name,
                       QStringLiteral("has the type %1, which this program does not write to a dBase table")
                           .arg(dataTypeName(f.dataType)));
    }
}

// Text widths left open (size 0) take the longest value; float decimals come from the data.
void fitTargetsToData(std::vector<DbfTarget>& targets, const std::vector<FieldDef>& fields,
                      const ResultStore& rows, const std::vector<std::unique_ptr<Field>>& readers,
                      QTextCodec* codec) {
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        for (size_t i = 0; i < fields.size(); ++i) {
            DbfTarget& t = targets[i];
            if (rows.isNull(r, int(i)))
                continue;
            // Dates with time and times have no size either, but targetFor already gave them their
            // fixed width.
            const bool temporal =
                fields[i].dataType == DataType::DateTime || fields[i].dataType == DataType::Time;
            if (t.type == 'C' && fields[i].size <= 0 && !temporal) {
                QByteArray b;
                encodeText(codec, readers[i]->valueAt(r).toString(), b);
                // Widths grow and do not shrink: texts of 3, 10 and 5 bytes give 10. Growth stops
                // at 254, and a longer text throws when it is written, as does one the code page
                // cannot hold.
                t.width = qBound(t.width, int(b.size()), 254);
            } else if (t.type == 'N' && !fields[i].exact && !isBytesKind(fields[i].storeKind)) {
                // The column takes the most decimals that one of its values needs: 1.5 and 0.125
                // give 3.
                t.decimals = qMax(t.decimals, decimalsFor(readers[i]->floatAt(r)));
            }
        }
    }
    // A column of nulls or empty texts still needs a width of 1, and a float column without values
    // still has its -1.
    for (DbfTarget& t : targets) {
        if (t.type == 'C' && t.width == 0)
            t.width = 1;
        if (t.type == 'N' && t.decimals < 0)
            t.decimals = 0;
    }
}

QByteArray headerFor(const std::vector<DbfTarget>& targets, const std::vector<QByteArray>& names,
                     qsizetype rowCount, int recordLength, int languageByte) {
    // 32 bytes of table data, 32 for each field and the closing 0x0D: three fields make 129.
    const int headerLength = 32 + 32 * int(targets.size()) + 1;
    QByteArray header(headerLength, '\0');
    const QDate today = QDate::currentDate();
    header[0] = 0x03;
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    const auto put16 = [&](int at, uint32_t v) {
        header[at] = char(v & 0xFF);
        header[at + 1] = char((v >> 8) & 0xFF);
    };
    // The 32-bit record count goes in as two halves, low one first: 70000 is 0x1170 at byte 4 and
    // 1 at byte 6.
    put16(4, uint32_t(rowCount) & 0xFFFF);
    put16(6, uint32_t(rowCount) >> 16);
    put16(8, uint32_t(headerLength));
    put16(10, uint32_t(recordLength));
    header[29] = char(languageByte);
    for (size_t i = 0; i < targets.size(); ++i) {
        char* d = header.data() + 32 + 32 * i;
        std::memcpy(d, names[i].constData(), size_t(qMin<qsizetype>(names[i].size(), kNameLength)));
        d[11] = targets[i].type;
        // Texts wider than 255 keep the high byte of their width in the decimals (as Clipper does).
        const int width = targets[i].width;
        // A text width of 300 is stored as 44 here and 1 in the next byte.
        d[16] = char(width & 0xFF);
        d[17] = char(targets[i].type == 'C' ? width >> 8 : targets[i].decimals);
    }
    header[headerLength - 1] = 0x0D;
    return header;
}

} // namespace

// m_values keeps references, so it is given the appender's own members and not the arguments,
// which may be gone by the first append. The layout is kept as a pointer and must stay valid until
// start() has run.
DbaseAppender::DbaseAppender(const QString& path, const std::vector<FieldDef>& fields,
                             const QString& codePage, const FileTableLayout* layout)
    : m_path(path), m_fields(fields), m_codePage(codePage), m_layout(layout), m_codec(codecNamed(codePage)),
      m_values(m_path, m_codePage) {}

DbaseAppender::~DbaseAppender() = default;

// The structure is fixed by the first rows: text widths left open and float decimals fit them.
void DbaseAppender::start(const ResultStore& rows) {
    const std::vector<std::unique_ptr<Field>> readers = fieldReaders(m_fields, rows);
    if (m_layout) {
        m_targets = targetsFromLayout(m_path, m_fields, *m_layout);
    } else {
        for (const FieldDef& f : m_fields)
            m_targets.push_back(targetFor(m_path, f));
        // Later chunks do not widen the fields: a text longer than those of the first chunk throws
        // in append when its width was left open.
        fitTargetsToData(m_targets, m_fields, rows, readers, m_codec);
    }
    std::vector<QByteArray> names;
    if (m_layout)
        for (const auto& c : m_layout->columns)
            names.push_back(c.name);
    else
        names = fieldNames(m_fields, m_codec, kNameLength);

    m_recordLength = 1; // the deletion mark
    for (const DbfTarget& t : m_targets)
        m_recordLength += t.width;
    // The header keeps the record length and its own length in two bytes each. 2046 fields make a
    // header of 32 + 32 * 2046 + 1 = 65505 bytes; one more would give 65537, which does not fit.
    if (m_recordLength > 65535 || m_fields.size() > 2046)
        throwCannotWrite(m_path, QStringLiteral("its records would be %1 bytes long in %2 fields")
                                     .arg(m_recordLength)
                                     .arg(m_fields.size()));
    // The record count is put into the header when the last row is written.
    const QByteArray header = headerFor(m_targets, names, 0, m_recordLength,
                                        m_layout ? m_layout->languageByte : ldidFor(m_codePage));
    // Created only once the structure is accepted, so a table that cannot be written leaves no
    // temporary file.
    m_temp = std::make_unique<TempTable>(m_path, QStringLiteral("dbf"));
    m_out = openFile(m_temp->path(), "wb");
    if (!m_out)
        throwWriteFailed(m_path, QStringLiteral("the file cannot be created: %1").arg(systemReason(errno)));
    // The buffer has to be set before the first write to the stream.
    std::setvbuf(m_out.get(), nullptr, _IOFBF, 1 << 20);
    put(header.constData(), size_t(header.size()));
    m_record = QByteArray(m_recordLength, ' ');
}

void DbaseAppender::put(const char* data, size_t size) {
    if (std::fwrite(data, 1, size, m_out.get()) != size)
        throwWriteFailed(m_path, systemReason(errno));
}

void DbaseAppender::append(const ResultStore& rows) {
    // An open file also serves as the sign that the header has been written.
    if (!m_out)
        start(rows);
    // Readers belong to one ResultStore, so each chunk needs new ones.
    const std::vector<std::unique_ptr<Field>> readers = fieldReaders(m_fields, rows);
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        if (m_rows >= std::numeric_limits<int32_t>::max())
            throwCannotWrite(m_path, QStringLiteral("a dBase table holds at most %1 records")
                                         .arg(std::numeric_limits<int32_t>::max()));
        // The blanks clear the previous row, mark the record as not deleted in byte 0 and stand
        // for null, for which bytes() returns nothing.
        m_record.fill(' ');
        int offset = 1;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            // Row numbers in messages count from the table's first row, not the chunk's.
            const QByteArray value = m_values.bytes(m_targets[i], *readers[i], m_fields[i], r, m_rows);
            std::memcpy(m_record.data() + offset, value.constData(), size_t(value.size()));
            // Moves on by the field's width, not the value's length, so the next field starts in
            // its place after a short text or a null.
            offset += m_targets[i].width;
        }
        put(m_record.constData(), size_t(m_recordLength));
        ++m_rows;
    }
}

FileMoves DbaseAppender::finish() {
    // With no chunk appended, an empty store still gives the table its header.
    if (!m_out)
        start(ResultStore());
    put("\x1A", 1);
    // The count, low byte first, goes over the 0 that start() wrote at byte 4: 70000 becomes 70 11
    // 01 00. The end mark is written before this, because the seek leaves the end of the file.
    char count[4];
    for (int i = 0; i < 4; ++i)
        count[i] = char((uint64_t(m_rows) >> (8 * i)) & 0xFF);
    FILE* out = m_out.get();
    if (std::fflush(out) != 0 || std::fseek(out, 4, SEEK_SET) != 0)
        throwWriteFailed(m_path, systemReason(errno));
    put(count, 4);
    // The count may still sit in the buffer, so it is flushed and the stream's error flag checked
    // before the close.
    if (std::fflush(out) != 0 || std::ferror(out))
        throwWriteFailed(m_path, systemReason(errno ? errno : EIO));
    if (std::fclose(m_out.release()) != 0)
        throwWriteFailed(m_path, systemReason(errno));
    // Released only after the file is closed, so its contents are complete when it is moved.
    return {m_temp->release()};
}

FileMoves writeDbase(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                     const QString& codePage, const FileTableLayout* layout) {
    // A layout with a header means the table keeps its own field types, memos and deleted records;
    // otherwise the layout, if given, supplies just the names, widths and language byte of a plain
    // new table.
    if (layout && !layout->dbaseHeader.isEmpty())
        return rewriteDbase(path, fields, rows, codePage, *layout);
    DbaseAppender appender(path, fields, codePage, layout);
    appender.append(rows);
    return appender.finish();
}

} // namespace filetables
