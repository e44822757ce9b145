/*
 * Turns rows back into the bytes of an existing dBase-family table, keeping its header and layout,
 * and into its FoxPro memo file where it has memo fields. encodeDbase parses the stored header
 * into a DbfStructure, which gives newHeader and RecordEncoder the positions they write at. Memo
 * values pass through one FoxMemoFile, which openMemoFile first offers the blocks of the old live
 * records, so its finish() has to come after the last row is encoded. rewriteDbase adds the disk
 * side: it reads the old files, builds both images in memory and writes them to temporary files.
 */
#include "engine/filetables/dbaserewriter.h"

#include "common/writecheck.h"
#include "engine/errormap.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/dbasememo.h"
#include "engine/filetables/dbasereader.h"
#include "engine/filetables/dbasevalues.h"
#include "engine/filetables/foxmemo.h"
#include "engine/filetables/writerfields.h"
#include "engine/temporal.h"

#include <QDate>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace filetables {
namespace {

// Low byte first on any machine: v = 0x1234 with n = 4 gives 34 12 00 00. n must not exceed 8, or
// the shift would pass the width of v.
void putLe(char* p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = char(v >> (8 * i));
}

// The bytes a memo field's value is compared by: text memos as the reader gives them (without
// the trailing blanks and NULs it drops), binary memos whole.
QByteArray memoKey(const DbfColumn& c, QByteArray bytes) {
    if (c.read == DbfColumn::Read::Memo)
        while (!bytes.isEmpty() && (bytes.endsWith('\0') || bytes.endsWith(' ')))
            bytes.chop(1);
    return bytes;
}

// The memo file as it is, with the blocks that the live records of the old table file use
// offered for reuse (the deleted records keep theirs).
FoxMemoFile openMemoFile(const TableBytes& old, const DbfStructure& s) {
    const FamilyFile memoFile = old.family(QStringLiteral("fpt"));
    FoxMemoFile memo(memoFile.path, memoFile.data ? &*memoFile.data : nullptr);
    // Without an old memo file or an old table there are no blocks to offer.
    if (!memoFile.data || old.data.isEmpty())
        return memo;
    DbfStructure onDisk;
    try {
        // The old file's own header is parsed here, not the layout's, because its record count and
        // header length are what locate the records on disk.
        onDisk = readDbaseStructure(old.path, old.data);
    } catch (const EngineError&) {
        return memo; // nothing to reuse: every memo gets new blocks
    }
    // The loop below steps through the old records by s.recordLength, so a table on disk with
    // another record length or number of columns cannot be matched to this layout.
    if (onDisk.recordLength != s.recordLength || onDisk.columns.size() != s.columns.size() ||
        !isFoxProVersion(onDisk.version))
        return memo;
    std::optional<DbaseMemo> reader;
    try {
        // The family callback hands back the memo file already fetched above, whatever suffix it
        // is asked for.
        reader.emplace(TableBytes{old.path, old.data, [&](const QString&) { return memoFile; }},
                       onDisk.version);
    } catch (const EngineError&) {
        return memo;
    }
    // A cut-off file may hold fewer records than its header claims: with a header of 296 bytes,
    // records of 50 and 1296 bytes in all, 20 are read even if the header says 100. A partial last
    // record is dropped by the division, and qMax keeps the divisor from being 0.
    const qint64 records =
        qMin<qint64>(onDisk.records, (old.data.size() - onDisk.headerLength) / qMax(1, s.recordLength));
    for (qint64 r = 0; r < records; ++r) {
        const char* record = old.data.constData() + onDisk.headerLength + r * s.recordLength;
        // Deleted records go back byte for byte, old block numbers included, so their blocks must
        // not be given to other values.
        if (record[0] == '*')
            continue;
        for (const DbfColumn& c : onDisk.columns) {
            // Block 0 means an empty memo, as memoValue writes it, and FoxMemoFile takes block
            // numbers of 32 bits.
            int64_t block = 0;
            if (!c.isMemo() || !memoBlockOf(c, std::string_view(record + c.offset, size_t(c.width)), block) ||
                block <= 0 || block > std::numeric_limits<uint32_t>::max())
                continue;
            try {
                memo.offer(memoKey(c, reader->read(block)), uint32_t(block));
            } catch (const EngineError&) {
                // A block the file does not hold is not taken again.
            }
        }
    }
    return memo;
}

// Builds the records of the rows in the table's own layout.
class RecordEncoder {
public:
    RecordEncoder(const QString& path, const QString& codePage, const DbfStructure& s,
                  const std::vector<FieldDef>& fields, const ResultStore& rows, FoxMemoFile* memo)
        : m_path(path), m_structure(s), m_fields(fields), m_readers(fieldReaders(fields, rows)),
          m_values(path, codePage), m_memo(memo) {
        // Maps descriptors to fields, since hidden ones take a place in the record but have no
        // field: the columns A, _NullFlags, B give 0, -1, 1.
        int field = 0;
        for (const DbfColumn& c : s.columns) {
            if (c.hidden())
                m_flags = &c;
            m_fieldOf.push_back(c.hidden() ? -1 : field++);
        }
    }

    // Fills the same buffer anew for each row. The blanks wipe the previous row, mark the record
    // as not deleted in byte 0 and pad short texts. The flag bytes must be cleared before the
    // fields are encoded, because setBit only adds bits.
    void encode(qsizetype r, QByteArray& record) {
        record.fill(' ');
        if (m_flags)
            std::memset(record.data() + m_flags->offset, 0, size_t(m_flags->width));
        for (size_t k = 0; k < m_structure.columns.size(); ++k) {
            const DbfColumn& c = m_structure.columns[k];
            if (m_fieldOf[k] >= 0)
                encodeValue(c, *m_readers[size_t(m_fieldOf[k])], m_fields[size_t(m_fieldOf[k])], r,
                            record.data());
        }
    }

private:
    // Bits count from the lowest bit of the first flag byte: bit 10 is mask 4 in byte 1. Called
    // only for a column that has a null or length bit.
    void setBit(char* record, int bit) const {
        record[m_flags->offset + bit / 8] =
            char(uint8_t(record[m_flags->offset + bit / 8]) | (1u << (bit % 8)));
    }

    // Writes one field into a record that encode has blanked, choosing the form by how the reader
    // reads the column, so that the value comes back the same way.
    void encodeValue(const DbfColumn& c, const Field& f, const FieldDef& def, qsizetype r, char* record) {
        using R = DbfColumn::Read;
        char* at = record + c.offset;
        // These fields hold raw bytes, where the blanks left by encode would be read as data: four
        // blanks in an integer field are the number 538976288. Binary C fields are not among them
        // and stay padded with blanks.
        const bool binary = c.read == R::Int32 || c.read == R::Currency || c.read == R::Double8 ||
                            c.read == R::DateTime || (c.isMemo() && c.width == 4) || c.type == 'Q' ||
                            (c.type == 'V' && c.read == R::Bytes);
        if (binary)
            std::memset(at, 0, size_t(c.width));
        // With a null bit, the bit alone says null and the field keeps its filler. Without one,
        // binary numbers are refused, because their zero bytes would read as the value 0.
        // Text-like fields stay blank, while date-times and 4-byte memos stay zero.
        if (f.isNullAt(r)) {
            if (c.nullBit >= 0) {
                setBit(record, c.nullBit);
                return;
            }
            if (c.read == R::Int32 || c.read == R::Currency || c.read == R::Double8)
                throwValue(m_path, r, def.name,
                           QStringLiteral("the field cannot be empty (it does not take null)"));
            if (c.type == 'V' || c.type == 'Q')
                varying(c, {}, record); // an empty value is the nearest the field holds
            return;
        }
        switch (c.read) {
        case R::Text:
        case R::Exact:
        case R::Int:
        case R::Double:
        case R::Date:
        case R::Logical: {
            // Numbers come padded to the field's width, while a text may be shorter and leaves the
            // blanks after it in place.
            const QByteArray b = m_values.bytes({c.type, c.width, c.decimals}, f, def, r);
            std::memcpy(at, b.constData(), size_t(b.size()));
            break;
        }
        case R::VarText:
            // text() throws for a value longer than the width, which varying relies on.
            varying(c, m_values.text(f, def, r, c.width), record);
            break;
        case R::Bytes: {
            const std::string_view b = f.bytesAt(r);
            // Has to precede both copies below, neither of which checks the length again.
            if (b.size() > size_t(c.width))
                throwValue(m_path, r, def.name,
                           QStringLiteral("the value is %1 bytes long, the field holds %2")
                               .arg(b.size())
                               .arg(c.width));
            if (c.type == 'C') {
                // An empty view may have no storage at all: nothing to copy then.
                if (!b.empty())
                    std::memcpy(at, b.data(), b.size());
            } else
                varying(c, QByteArray(b.data(), qsizetype(b.size())), record);
            break;
        }
        case R::Int32: {
            // Checked before the narrowing cast, which would otherwise wrap a large value into a
            // different number.
            const int64_t v = f.intAt(r);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                throwValue(m_path, r, def.name,
                           QStringLiteral("%1 is beyond the range of an integer field").arg(v));
            putLe(at, uint64_t(uint32_t(int32_t(v))), 4);
            break;
        }
        case R::Currency:
            // The 64-bit integer goes in as the field gives it; no scaling happens here.
            putLe(at, uint64_t(f.intAt(r)), 8);
            break;
        case R::Double8: {
            const double v = f.floatAt(r);
            uint64_t bits = 0;
            // Copies the bit pattern into an integer so that putLe can set the byte order.
            std::memcpy(&bits, &v, sizeof v);
            putLe(at, bits, 8);
            break;
        }
        case R::DateTime:
            dateTime(f, def, r, at);
            break;
        case R::Memo:
        case R::MemoBytes:
            memoValue(c, f, def, r, at);
            break;
        // Nothing to write here: encode clears the flag bytes and setBit fills them while the
        // other fields are encoded.
        case R::NullFlags:
            break;
        }
    }

    // Varchar and varbinary: a shorter value has its length in the last byte and its length bit.
    void varying(const DbfColumn& c, const QByteArray& value, char* record) const {
        // The value must not be longer than the field. In a field of 10 with a length bit, "abc"
        // is stored as its three bytes, six zeros and a last byte of 3, with the bit set; a value
        // of exactly 10 bytes fills the field and leaves the bit clear. A V field without a length
        // bit is padded with blanks instead.
        char* at = record + c.offset;
        std::memset(at, 0, size_t(c.width));
        std::memcpy(at, value.constData(), size_t(value.size()));
        if (value.size() < c.width && c.lengthBit >= 0) {
            at[c.width - 1] = char(value.size());
            setBit(record, c.lengthBit);
        } else if (value.size() < c.width && c.type == 'V') {
            std::memset(at + value.size(), ' ', size_t(c.width - value.size()));
        }
    }

    void dateTime(const Field& f, const FieldDef& def, qsizetype r, char* at) const {
        // Splits the tick count into a day number and the ticks within that day, stored as two
        // 4-byte integers, the second in milliseconds. A tick is a ten-thousandth of a second, so
        // ticksPerMs is 10 and half a second past noon, 432005000 ticks, becomes 43200500.
        const int64_t v = f.intAt(r);
        const int64_t day = v / temporal::ticksPerDay;
        const int64_t ticks = v % temporal::ticksPerDay;
        const int64_t ticksPerMs = temporal::ticksPerDay / 86400000;
        if (v <= 0 || day > 5373484)
            throwValue(m_path, r, def.name, QStringLiteral("the date-time is outside the years 1 to 9999"));
        // A finer time is refused rather than rounded, so 5 ticks (half a millisecond) past a
        // second throws.
        if (ticks % ticksPerMs != 0)
            throwValue(m_path, r, def.name, QStringLiteral("the field holds time to the millisecond only"));
        putLe(at, uint64_t(day), 4);
        putLe(at + 4, uint64_t(ticks / ticksPerMs), 4);
    }

    void memoValue(const DbfColumn& c, const Field& f, const FieldDef& def, qsizetype r, char* at) {
        QByteArray bytes;
        // Text memos are encoded in the table's code page with no width to fit, since the record
        // holds just a block number; binary memos are taken as they are.
        if (c.read == DbfColumn::Read::Memo) {
            bytes = m_values.text(f, def, r, std::numeric_limits<int>::max());
        } else {
            const std::string_view b = f.bytesAt(r);
            bytes = QByteArray(b.data(), qsizetype(b.size()));
        }
        // An empty value takes no block and is written as block 0, the same as a null.
        uint32_t block = 0;
        if (!bytes.isEmpty())
            block = m_memo->store(bytes, c.type == 'P' ? 0 : 1);
        if (c.width == 4) {
            putLe(at, block, 4);
        } else if (block != 0) {
            // Wider memo fields hold the block number as digits set to the right: block 57 in a
            // field of 10 is eight blanks and "57". For block 0 the field stays blank.
            const QByteArray digits = QByteArray::number(block);
            std::memcpy(at + c.width - digits.size(), digits.constData(), size_t(digits.size()));
        }
    }

    // The path, structure and fields are held by reference, and m_flags points into the
    // structure's columns, so they must outlive the encoder.
    const QString& m_path;
    const DbfStructure& m_structure;
    const std::vector<FieldDef>& m_fields;
    std::vector<std::unique_ptr<Field>> m_readers;
    DbfValueWriter m_values;
    // Null when the table has no memo fields; memoValue, its one user, is then not reached.
    FoxMemoFile* m_memo;
    const DbfColumn* m_flags = nullptr;
    std::vector<int> m_fieldOf; // per descriptor: the field it holds, -1 for _NullFlags
};

// The header as read, with today's date, the new record count and the counters moved on.
QByteArray newHeader(const DbfStructure& s, const FileTableLayout& layout, qint64 records) {
    QByteArray header = layout.dbaseHeader;
    const QDate today = QDate::currentDate();
    // The year is kept as one byte counted from 1900, so 2025 is stored as 125.
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    putLe(header.data() + 4, uint64_t(records), 4);
    size_t visible = 0;
    // k counts descriptors and visible counts layout columns, which leave out the hidden ones, so
    // the two drift apart after a hidden column. The counter sits 19 bytes into its descriptor:
    // for k = 2 that is byte 32 + 64 + 19 = 115.
    for (size_t k = 0; k < s.columns.size(); ++k) {
        if (s.columns[k].hidden())
            continue;
        const FileTableLayout::Column& c = layout.columns[visible++];
        if (c.autoIncrement)
            putLe(header.data() + 32 + 32 * qsizetype(k) + 19, uint64_t(uint32_t(c.nextAutoIncrement)), 4);
    }
    return header;
}

// The bytes go to temp, but a failure names target, the file the user knows.
void writeFile(const QString& target, const QString& temp, const QByteArray& bytes) {
    // Cleared so that an older error is not reported as the reason; if a call fails without
    // setting errno, EIO stands in.
    errno = 0;
    FilePtr out = openFile(temp, "wb");
    // The close is checked too, because buffered data may fail as late as that. release() gives up
    // ownership first, so the file is not closed twice.
    if (!out || std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out.get()) != size_t(bytes.size()) ||
        std::fflush(out.get()) != 0 || std::fclose(out.release()) != 0)
        throwWriteFailed(target, systemReason(errno ? errno : EIO));
}

} // namespace

DbaseImage encodeDbase(const TableBytes& old, const std::vector<FieldDef>& fields, const ResultStore& rows,
                       const QString& codePage, const FileTableLayout& layout) {
    const QString& path = old.path;
    // Taken from the layout's header and not from old.data, which may be empty.
    const DbfStructure s = readDbaseStructure(path, layout.dbaseHeader);
    const bool hasMemos =
        std::any_of(s.columns.begin(), s.columns.end(), [](const DbfColumn& c) { return c.isMemo(); });
    if (hasMemos && !isFoxProVersion(s.version))
        throwCannotWrite(path,
                         QStringLiteral("its dBase memo file (.dbt) is not written back by this program"));
    size_t visible = 0;
    for (const DbfColumn& c : s.columns)
        visible += c.hidden() ? 0 : 1;
    // RecordEncoder and newHeader index fields, readers and layout columns by the same visible
    // position without checking, so the three counts have to agree here.
    if (visible != fields.size() || visible != layout.columns.size() || rows.columnCount() != int(visible))
        throwCannotWrite(path, QStringLiteral("the fields do not match the table's own"));
    // Deleted records count too, since they stay in the file.
    const qint64 records = rows.rowCount() + qint64(layout.deletedRecords.size());
    if (records > std::numeric_limits<int32_t>::max())
        throwCannotWrite(path, QStringLiteral("a dBase table holds at most %1 records")
                                   .arg(std::numeric_limits<int32_t>::max()));
    std::optional<FoxMemoFile> memo;
    if (hasMemos)
        memo.emplace(openMemoFile(old, s));

    DbaseImage image;
    image.table = newHeader(s, layout, records);
    RecordEncoder encoder(path, codePage, s, fields, rows, memo ? &*memo : nullptr);
    QByteArray record(s.recordLength, ' ');
    auto deleted = layout.deletedRecords.begin();
    // Walks the deleted records once, in step with the rows, so they must be ordered by before.
    // With before values 0, 2, 2 and three rows the file holds: deleted, row 0, row 1, deleted,
    // deleted, row 2.
    const auto keepDeletedBefore = [&](qsizetype row) {
        for (; deleted != layout.deletedRecords.end() && deleted->before <= row; ++deleted) {
            // A record of another length would shift the ones after it out of place.
            if (deleted->bytes.size() != s.recordLength)
                throwCannotWrite(path, QStringLiteral("a deleted record does not fit its records"));
            image.table += deleted->bytes;
        }
    };
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        keepDeletedBefore(r);
        encoder.encode(r, record);
        image.table += record;
    }
    // Adds the deleted records that stood after the last row; with no rows at all, this adds every
    // one of them.
    keepDeletedBefore(std::numeric_limits<qsizetype>::max());
    image.table += char(0x1A);
    // Encoding the rows is what stores the memos, so the memo file is complete only now.
    if (memo)
        image.memo = memo->finish();
    return image;
}

FileMoves rewriteDbase(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                       const QString& codePage, const FileTableLayout& layout) {
    TableBytes old{path, QFileInfo(path).isFile() ? readWholeFile(path) : QByteArray(), familyOnDisk(path)};
    // A value that does not fit throws here, before a temporary file is made.
    const DbaseImage image = encodeDbase(old, fields, rows, codePage, layout);
    FileMoves moves;
    std::optional<TempTable> memoTemp;
    if (image.memo) {
        const QString memoPath = familyFile(path, QStringLiteral("fpt"));
        memoTemp.emplace(memoPath, QStringLiteral("fpt"));
        writeFile(memoPath, memoTemp->path(), *image.memo);
    }
    TempTable table(path, QStringLiteral("dbf"));
    writeFile(path, table.path(), image.table);
    // The memo file first: it still holds every block the old table file points to.
    if (memoTemp)
        moves.push_back(memoTemp->release());
    // Both files are written and closed before either is released for moving.
    moves.push_back(table.release());
    return moves;
}

} // namespace filetables
