/*
 * Reads a dBase or FoxPro table held in memory into field definitions, layout data and, on
 * request, rows. The header comes first because it gives the code page that decodes field names
 * and texts; the descriptors follow, and their columns fix each field's offset in a record.
 * RecordReader then walks the records and appends one value per visible column to the store. The
 * hidden null flags column stays in the column list, since it takes up record bytes, but is
 * skipped wherever fields are counted. Malformed input throws.
 */
#include "engine/filetables/dbasereader.h"

#include "engine/errormap.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/dbasecolumns.h"
#include "engine/filetables/dbasememo.h"
#include "engine/temporal.h"

#include <QDate>
#include <QTextCodec>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace filetables {
namespace {

struct DbfHeader {
    uint8_t version = 0;
    uint32_t records = 0;
    int headerLength = 0;
    int recordLength = 0;
};

// The masks accept 0x03, 0x83 and 0x8B but not 0x43, which has a bit of 0x70 set; versions outside
// that pattern are listed one by one.
bool knownVersion(uint8_t version) {
    return ((version & 0x07) == 3 && (version & 0x70) == 0) || version == 0x04 || version == 0x05 ||
           version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xE5 ||
           version == 0x7B || version == 0x8C;
}

// Besides returning the header, sets the code page, the language byte and the read-only reason in
// out.
DbfHeader readHeader(const TableBytes& table, TableContents& out) {
    const QByteArray& data = table.data;
    if (data.size() < 32)
        throwInvalid(table.path, QStringLiteral("it is too short for a dBase header"));
    const char* head = data.constData();
    DbfHeader h;
    h.version = uint8_t(head[0]);
    // Bytes 2 and 3 are the month and day of the last update. Only their upper limits are tested,
    // so zeros pass.
    if (!knownVersion(h.version) || uint8_t(head[2]) > 12 || uint8_t(head[3]) > 31)
        throwInvalid(table.path, QStringLiteral("it does not start with a dBase header"));
    h.records = le32(head + 4);
    h.headerLength = le16(head + 8);
    h.recordLength = le16(head + 10);
    out.codePage = codePageForLdid(uint8_t(head[29]));
    out.layout.languageByte = uint8_t(head[29]);
    // Only version 0x03 can stay writable, and then only without a production index; readDbase may
    // still set another reason for memo fields.
    if (h.version != 0x03)
        out.layout.readOnlyReason =
            QStringLiteral("its dBase version 0x%1 is not the one this program writes")
                .arg(uint(h.version), 2, 16, QLatin1Char('0'));
    else if (uint8_t(head[28]) & 0x01)
        out.layout.readOnlyReason =
            QStringLiteral("its production index (.mdx) would not be kept up to date");
    // The fixed header, one field descriptor and the end mark are the least a table can have.
    if (h.headerLength < 32 + 32 + 1)
        throwInvalid(table.path, QStringLiteral("its header length %1 is too small").arg(h.headerLength));
    // From here on each header byte is known to lie inside the data, so the descriptor loop checks
    // positions against the header length alone.
    if (h.headerLength > data.size())
        throwInvalid(
            table.path,
            QStringLiteral("its header length %1 is beyond the end of the file").arg(h.headerLength));
    return h;
}

std::vector<DbfColumn> readDescriptors(const TableBytes& table, const DbfHeader& h, TableContents& out) {
    QTextCodec* codec = codecNamed(out.codePage);
    const char* descriptors = table.data.constData() + 32;
    const int length = h.headerLength - 32;
    std::vector<DbfColumn> columns;
    int offset = 1; // the deletion mark
    for (int pos = 0;; pos += 32) {
        // Must come before the end mark test, which reads the byte at pos.
        if (pos >= length)
            throwInvalid(table.path, QStringLiteral("its field descriptors have no end mark"));
        if (uint8_t(descriptors[pos]) == 0x0D)
            break;
        if (pos + 32 > length)
            throwInvalid(table.path, QStringLiteral("its field descriptors run past the header"));
        const char* d = descriptors + pos;
        // A name of the full 11 bytes has no terminator, so the length is bounded.
        const int nameLength = int(qstrnlen(d, 11));
        bool nameOk = nameLength > 0;
        // Control characters are refused, but bytes from 0x80 up are allowed because they can be
        // letters of the code page.
        for (int k = 0; k < nameLength; ++k)
            nameOk = nameOk && uint8_t(d[k]) >= 0x20 && uint8_t(d[k]) != 0x7F;
        if (!nameOk)
            throwInvalid(table.path,
                         QStringLiteral("field descriptor %1 has no valid name").arg(columns.size() + 1));
        DbfColumn c;
        c.name = decodeText(codec, d, nameLength);
        c.type = d[11];
        c.width = uint8_t(d[16]);
        c.decimals = uint8_t(d[17]);
        // Other versions get no flags, so none of their columns turns binary or nullable through
        // this byte.
        c.flags = isVisualFoxPro(h.version) ? uint8_t(d[18]) : 0;
        // Must run before the offset is advanced, because it can widen a text field beyond 255
        // characters.
        classifyColumn(table.path, h.version, c);
        c.offset = offset;
        offset += c.width;
        columns.push_back(c);
        if (!c.hidden())
            out.layout.columns.push_back({QByteArray(d, nameLength), c.type, c.width, c.decimals,
                                          c.type == 'I' && (c.flags & 0x0C) == 0x0C});
    }
    assignNullBits(table.path, columns);
    if (columns.empty())
        throwInvalid(table.path, QStringLiteral("it has no fields"));
    // Fields of 10 and 8 bytes need a record length of 19, counting the deletion mark. Any other
    // value would shift the records after the first.
    if (offset != h.recordLength)
        throwInvalid(table.path, QStringLiteral("its record length %1 does not match its fields (%2 bytes)")
                                     .arg(h.recordLength)
                                     .arg(offset));
    // Computed in 64 bits, where the largest record count times the largest record length still
    // fits. Extra bytes after the last record are accepted.
    const quint64 needed = quint64(h.headerLength) + quint64(h.records) * quint64(h.recordLength);
    if (needed > quint64(table.data.size()))
        throwInvalid(
            table.path,
            QStringLiteral("its header claims %1 records of %2 bytes, more than the file's %3 bytes hold")
                .arg(h.records)
                .arg(h.recordLength)
                .arg(table.data.size()));
    // Record numbers are int in RecordReader.
    if (h.records > uint32_t(std::numeric_limits<int>::max()))
        throwInvalid(table.path, QStringLiteral("its record count %1 is too large").arg(h.records));
    return columns;
}

// Reads the records of one table into its store.
class RecordReader {
public:
    // Keeps references to all arguments and a pointer into columns, so they must outlive the
    // reader and the vector must not change meanwhile.
    RecordReader(const TableBytes& table, const DbfHeader& h, const std::vector<DbfColumn>& columns,
                 TableContents& out)
        : m_table(table), m_header(h), m_columns(columns), m_out(out), m_codec(codecNamed(out.codePage)) {
        for (const DbfColumn& c : columns)
            if (c.hidden())
                m_flagsColumn = &c;
    }

    void readAll(const std::optional<DbaseMemo>& memo) {
        // Stays null when the table has no memo columns. readMemo uses it without a check, as only
        // memo columns lead there.
        m_memo = memo ? &*memo : nullptr;
        const char* body = m_table.data.constData() + m_header.headerLength;
        for (int r = 0; r < int(m_header.records); ++r) {
            // Widened before multiplying: 100000 records of 60000 bytes already exceed an int.
            const char* record = body + qsizetype(r) * m_header.recordLength;
            if (record[0] == '*') // deleted
                continue;
            // Counts deleted records too, so an error message gives the record's position in the
            // file, not among the rows read.
            m_row = r;
            m_nullFlags = m_flagsColumn ? record + m_flagsColumn->offset : nullptr;
            // Counts visible columns only, matching the order in which readDbase filled the fields
            // and store kinds. Each of them must get exactly one value before finishRow.
            int col = 0;
            for (const DbfColumn& c : m_columns) {
                if (c.hidden())
                    continue;
                // The null bit is tested first, so whatever bytes a null field holds are not
                // examined.
                if (bitSet(c.nullBit))
                    m_out.store.appendNull(col);
                else
                    readValue(col, c, std::string_view(record + c.offset, size_t(c.width)));
                ++col;
            }
            m_out.store.finishRow();
        }
    }

private:
    // Bit 10 is bit 2 of the second flag byte. A column without a bit has -1 and gives false.
    bool bitSet(int bit) const {
        return bit >= 0 && m_nullFlags && (uint8_t(m_nullFlags[bit / 8]) >> (bit % 8)) & 1;
    }

    [[noreturn]] void bad(const DbfColumn& c, std::string_view raw, const QString& what) const {
        throwInvalid(m_table.path,
                     QStringLiteral("record %1, field %2 holds %3 \"%4\"")
                         .arg(m_row + 1)
                         .arg(c.name, what, decodeText(m_codec, raw.data(), int(raw.size())).trimmed()));
    }

    // The UTF-8 form can be longer than the field: in windows-1250 the single byte 0xE1 becomes
    // two bytes.
    void appendText(int col, const char* data, qsizetype size) {
        const QByteArray utf8 = decodeText(m_codec, data, int(size)).toUtf8();
        m_out.store.appendBytes(col, utf8.constData(), size_t(utf8.size()));
    }

    // Every path appends one value or throws, which keeps the store's columns in step.
    void readValue(int col, const DbfColumn& c, std::string_view raw) {
        ResultStore& store = m_out.store;
        const std::string_view value = trimmed(raw);
        switch (c.read) {
        case DbfColumn::Read::Text: {
            // Works on the raw bytes, not the trimmed value, because leading spaces belong to the
            // text. Trailing spaces and zero bytes are padding, and a field of nothing else is
            // null.
            std::string_view text = raw;
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
                text.remove_suffix(1);
            if (text.empty())
                store.appendNull(col);
            else
                appendText(col, text.data(), qsizetype(text.size()));
            break;
        }
        case DbfColumn::Read::Exact:
        case DbfColumn::Read::Int: {
            int64_t v = 0;
            // dBase fills a field with asterisks when a number does not fit, so there is no value
            // left to read.
            if (value.empty() || allOf(value, '*'))
                store.appendNull(col);
            else if (parseScaled(value, c.read == DbfColumn::Read::Exact ? c.decimals : 0, v))
                store.appendInt(col, v);
            else
                bad(c, raw, QStringLiteral("the malformed number"));
            break;
        }
        case DbfColumn::Read::Double: {
            if (value.empty() || allOf(value, '*')) {
                store.appendNull(col);
                break;
            }
            bool ok = false;
            // QByteArray converts with the C locale, so the decimal point is a dot whatever the
            // system's settings.
            const double v = QByteArray(value.data(), qsizetype(value.size())).toDouble(&ok);
            if (!ok)
                bad(c, raw, QStringLiteral("the malformed number"));
            store.appendDouble(col, v);
            break;
        }
        case DbfColumn::Read::Date:
            readDate(col, c, raw, value);
            break;
        case DbfColumn::Read::Memo:
        case DbfColumn::Read::MemoBytes:
            readMemo(col, c, raw, value);
            break;
        case DbfColumn::Read::Logical:
            readLogical(col, c, raw);
            break;
        default:
            readFoxProValue(col, c, raw);
            break;
        }
    }

    // Visual FoxPro's binary values: nulls come from _NullFlags, never from the bytes.
    void readFoxProValue(int col, const DbfColumn& c, std::string_view raw) {
        ResultStore& store = m_out.store;
        const char* p = raw.data();
        switch (c.read) {
        case DbfColumn::Read::Int32:
            // The cast restores the sign: FF FF FF FF is -1.
            store.appendInt(col, int32_t(le32(p)));
            break;
        case DbfColumn::Read::Currency:
            // The low half comes first. The integer is stored unscaled, matching the scale of 4 in
            // fieldFor: 12.5 is held as 125000.
            store.appendInt(col, int64_t(uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32)));
            break;
        case DbfColumn::Read::Double8: {
            // Assembled from bytes and then copied, so neither the alignment of the record nor the
            // machine's byte order matters.
            const uint64_t bits = uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
            double v = 0;
            std::memcpy(&v, &bits, sizeof v);
            store.appendDouble(col, v);
            break;
        }
        case DbfColumn::Read::DateTime:
            readDateTime(col, c, raw);
            break;
        case DbfColumn::Read::VarText:
        case DbfColumn::Read::Bytes: {
            std::string_view value = raw;
            // With the bit set, a varchar 10 bytes wide whose last byte is 3 holds its first three
            // bytes. The last byte is taken by the length, so 9 is the most it can say. A length
            // of 0 gives an empty value, not a null.
            if (bitSet(c.lengthBit)) {
                const size_t length = uint8_t(raw.back());
                if (length >= raw.size())
                    bad(c, raw, QStringLiteral("the impossible length %1 in").arg(length));
                value = raw.substr(0, length);
            } else if (c.type == 'C' || c.type == 'V') {
                while (!value.empty() && (value.back() == ' ' || value.back() == '\0'))
                    value.remove_suffix(1);
            }
            if (c.read == DbfColumn::Read::VarText)
                appendText(col, value.data(), qsizetype(value.size()));
            else
                store.appendBytes(col, value.data(), value.size());
            break;
        }
        default:
            store.appendNull(col);
            break;
        }
    }

    // A Julian day and the milliseconds since midnight; both zero (or blank) is an empty value.
    void readDateTime(int col, const DbfColumn& c, std::string_view raw) {
        const uint32_t day = le32(raw.data());
        const uint32_t ms = le32(raw.data() + 4);
        // Tested before the range check, since a field of spaces would otherwise be refused as an
        // impossible day.
        if ((day == 0 && ms == 0) || allOf(raw, ' ')) {
            m_out.store.appendNull(col);
            return;
        }
        if (day > 5373484 || ms >= 86400000u) // beyond 31 Dec 9999, or past midnight
            bad(c, raw, QStringLiteral("the malformed date-time"));
        // The day is widened before multiplying, and the division comes first to give the ticks of
        // one millisecond.
        m_out.store.appendInt(col, int64_t(day) * temporal::ticksPerDay +
                                       int64_t(ms) * (temporal::ticksPerDay / 86400000));
    }

    // The text 20240229 splits into 2024, 2 and 29. 20230229 splits as well, but QDate finds it
    // invalid and it is refused. Blanks and zeros are an empty date and give null.
    void readDate(int col, const DbfColumn& c, std::string_view raw, std::string_view value) {
        if (value.empty() || allOf(value, '0')) {
            m_out.store.appendNull(col);
            return;
        }
        int64_t ymd = 0;
        // The length test refuses shortened dates, and the test for a positive number refuses a
        // sign in front of seven digits.
        const QDate date = value.size() == 8 && parseScaled(value, 0, ymd) && ymd > 0
                               ? QDate(int(ymd / 10000), int(ymd / 100 % 100), int(ymd % 100))
                               : QDate();
        if (!date.isValid())
            bad(c, raw, QStringLiteral("the malformed date"));
        m_out.store.appendInt(col, temporal::fromDate(date));
    }

    // Block 0 means no memo. Blank or all-zero digits leave block at 0 and so end up as null too.
    void readMemo(int col, const DbfColumn& c, std::string_view raw, std::string_view value) {
        int64_t block = 0;
        // classifyMemo lets this width through only for Visual FoxPro, so it is enough to tell the
        // binary form from the digits.
        if (c.width == 4) { // Visual FoxPro: the block number in 4 binary bytes
            block = le32(raw.data());
        } else if (!value.empty() && !allOf(value, '0') && (!parseScaled(value, 0, block) || block < 0)) {
            bad(c, raw, QStringLiteral("the malformed memo block number"));
        }
        if (block == 0) {
            m_out.store.appendNull(col);
            return;
        }
        QByteArray bytes = m_memo->read(block);
        // Binary memos are stored unchanged, even when empty. Text memos lose trailing zero bytes
        // and spaces, and become null when nothing remains.
        if (c.read == DbfColumn::Read::MemoBytes) {
            m_out.store.appendBytes(col, bytes.constData(), size_t(bytes.size()));
            return;
        }
        while (!bytes.isEmpty() && (bytes.endsWith('\0') || bytes.endsWith(' ')))
            bytes.chop(1);
        if (bytes.isEmpty())
            m_out.store.appendNull(col);
        else
            appendText(col, bytes.constData(), bytes.size());
    }

    void readLogical(int col, const DbfColumn& c, std::string_view raw) {
        const char ch = raw.empty() ? ' ' : raw[0];
        // strchr also finds the terminating zero of its string, so without the test of ch a zero
        // byte would read as true.
        if (ch && std::strchr("TtYy", ch))
            m_out.store.appendInt(col, 1);
        else if (ch && std::strchr("FfNn", ch))
            m_out.store.appendInt(col, 0);
        else if (ch == ' ' || ch == '?' || ch == '\0')
            m_out.store.appendNull(col);
        else
            bad(c, raw, QStringLiteral("the malformed logical value"));
    }

    const TableBytes& m_table;
    const DbfHeader& m_header;
    const std::vector<DbfColumn>& m_columns;
    TableContents& m_out;
    QTextCodec* m_codec;
    const DbaseMemo* m_memo = nullptr;
    const DbfColumn* m_flagsColumn = nullptr;
    const char* m_nullFlags = nullptr;
    int m_row = 0;
};

} // namespace

// The steps depend on each other: readHeader sets the code page readDescriptors decodes with, and
// the store needs its column kinds before any row is appended.
void readDbase(const TableBytes& table, bool withRows, TableContents& out) {
    const DbfHeader h = readHeader(table, out);
    std::vector<DbfColumn> columns = readDescriptors(table, h, out);
    std::vector<StoreKind> kinds;
    for (const DbfColumn& c : columns) {
        // Must skip the same columns as readAll, or values would land in the wrong field.
        if (c.hidden())
            continue;
        out.fields.push_back(fieldFor(c));
        kinds.push_back(out.fields.back().storeKind);
    }
    out.store.reset(kinds);
    const bool hasMemos =
        std::any_of(columns.begin(), columns.end(), [](const DbfColumn& c) { return c.isMemo(); });
    // Replaces any reason readHeader gave.
    if (hasMemos)
        out.layout.readOnlyReason = QStringLiteral("its memo fields are not written back by this program");
    // Without rows the memo file is not opened, so a table whose memo file is missing can still
    // show its fields.
    if (!withRows)
        return;
    std::optional<DbaseMemo> memo;
    if (hasMemos)
        memo.emplace(table, h.version);
    // The reader exists only for this call, within the lifetime of h, columns and memo, which it
    // refers to.
    RecordReader(table, h, columns, out).readAll(memo);
}

} // namespace filetables
