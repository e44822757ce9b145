/*
 * Decodes the framed bytes sent by the process that reads legacy workbooks and turns them into
 * rows of SheetCell. Each step runs the same way: readFrame() pulls one frame from the byte source
 * into m_payload, and a Fields object takes that payload apart. Callers go through readBook(),
 * then readSheet() for a sheet, then readRow() until it gives End. The date system from readBook()
 * and the dimensions from readSheet() are kept, because the cells and rows that follow are decoded
 * and checked against them.
 */
#include "import/xlsstream.h"

#include "import/numberformat.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

using namespace xlsstream;

namespace {

// Reads the fixed-size fields of one payload; any read past its end clears ok.
class Fields {
public:
    // Keeps a bare pointer into the payload, so the bytes must outlive this object and must not be
    // resized while it is still being read.
    explicit Fields(const QByteArray& payload)
        : m_data(payload.constData()), m_left(size_t(payload.size())) {}

    // Puts the bytes together low byte first, whatever the host's own order: 01 02 gives 0x0201 =
    // 513. A size above 8 would shift past the 64 bits. A failed read gives 0, so callers can take
    // several fields in a row and check ok() or done() once at the end.
    uint64_t unsignedField(size_t size) {
        uint64_t value = 0;
        // Saved before take(), which moves m_data past the field.
        const char* at = m_data;
        if (!take(size))
            return 0;
        for (size_t i = 0; i < size; ++i)
            value |= uint64_t(uint8_t(at[i])) << (8 * i);
        return value;
    }
    uint8_t u8() { return uint8_t(unsignedField(1)); }
    uint16_t u16() { return uint16_t(unsignedField(2)); }
    uint32_t u32() { return uint32_t(unsignedField(4)); }
    int32_t i32() { return int32_t(u32()); }
    double f64() {
        // The bits are copied rather than the pointer cast, which keeps clear of the aliasing
        // rules.
        const uint64_t bits = unsignedField(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Takes what is left as a copy of its own, so the result survives the next frame. After a
    // failed read it still returns bytes, but done() stays false.
    QByteArray rest() {
        const QByteArray bytes(m_data, qsizetype(m_left));
        m_data += m_left;
        m_left = 0;
        return bytes;
    }
    bool ok() const { return m_ok; }
    // Also false when bytes are left over, so a payload longer than its fields is refused just
    // like a short one.
    bool done() const { return m_ok && m_left == 0; }

private:
    bool take(size_t size) {
        // One failure makes the later reads fail too, even those that would still fit; otherwise
        // fields after a gap would be read from the wrong place.
        if (!m_ok || size > m_left) {
            m_ok = false;
            return false;
        }
        m_data += size;
        m_left -= size;
        return true;
    }

    const char* m_data;
    size_t m_left;
    bool m_ok = true;
};

// FreeXL gives dates and times as text; they become date cells with their serial number.
void dateCell(SheetCell& cell, const QString& value, CellType type, bool date1904) {
    QDateTime at;
    if (type == CellType::Date)
        at = QDateTime(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")), QTime(0, 0), Qt::UTC);
    else if (type == CellType::DateTime)
        at = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    else // a time of day: the day before the first day, as spreadsheets count it
        at = QDateTime(QDate(1899, 12, 31), QTime::fromString(value, QStringLiteral("hh:mm:ss")));
    // A value that gives no valid date is kept as plain text, so the user still sees what the cell
    // held.
    if (!at.isValid()) {
        cell.kind = SheetCell::Kind::Text;
        cell.text = value;
        return;
    }
    // The two later branches above built a local time. This relabels it as UTC without converting
    // the clock reading, so the serial number does not depend on the machine's time zone.
    at.setTimeSpec(Qt::UTC);
    cell.kind = SheetCell::Kind::Date;
    cell.text = value;
    cell.dateTime = at;
    // A time of day is stored as its share of a day and does not depend on the date system:
    // 06:00:00 is 21,600,000 ms / 86,400,000 = 0.25.
    cell.number = type == CellType::Time ? double(at.time().msecsSinceStartOfDay()) / 86400000.0
                                         : sheetdates::toSerial(at, date1904);
}

// A formula's number result: a date when its format shows dates (as .xlsx cells are read), else a
// number shown as the workbook's other numbers are (FreeXL gives no formats for those).
void formulaNumberCell(SheetCell& cell, double value, const NumberFormat& format, bool date1904) {
    SerialDateTime parts;
    cell.number = value;
    if (format.isDate() && sheetdates::fromSerial(value, date1904, &parts)) {
        cell.kind = SheetCell::Kind::Date;
        // Without parts.exists the cell is still a date with its formatted text, but its dateTime
        // stays unset.
        if (parts.exists)
            cell.dateTime = QDateTime(QDate(parts.year, parts.month, parts.day),
                                      QTime::fromMSecsSinceStartOfDay(int(parts.msecOfDay)), Qt::UTC);
        cell.text = format.formatDate(value, date1904);
    } else {
        cell.kind = SheetCell::Kind::Number;
        cell.text = formatGeneral(value);
    }
}

} // namespace

// All or nothing: when too few bytes are left, the position does not move. The size is compared
// with the remainder, so no sum can overflow.
bool XlsMemorySource::read(char* to, size_t size) {
    if (size > size_t(m_bytes.size() - m_at))
        return false;
    std::memcpy(to, m_bytes.constData() + m_at, size);
    m_at += qsizetype(size);
    return true;
}

// Loops because a socket or pipe may hand over a request in pieces: a 5-byte header can come as 2
// bytes and then 3. The time limit applies to each wait, not to the whole request. After false,
// some bytes may already be consumed, so the stream cannot be taken up again.
bool XlsFdSource::read(char* to, size_t size) {
    while (size > 0) {
        pollfd wait{m_fd, POLLIN, 0};
        const int ready = poll(&wait, 1, m_timeoutMs);
        // A signal interrupted the wait, which is no failure; the wait starts again with the full
        // time limit.
        if (ready < 0 && errno == EINTR)
            continue;
        // Lets the owner tell a silent sender from a closed or broken stream, since read() answers
        // false to both.
        if (ready == 0)
            m_timedOut = true;
        if (ready <= 0)
            return false;
        const ssize_t got = ::read(m_fd, to, size);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the other end closed the stream while bytes were still due.
        if (got <= 0)
            return false;
        to += got;
        size -= size_t(got);
    }
    return true;
}

// Each call replaces m_payload, so whatever is needed from the last frame must be taken out before
// the next call.
bool XlsStreamDecoder::readFrame(uint8_t* tag) {
    char header[headerSize];
    if (!m_in.read(header, sizeof header))
        return false;
    // The temporary array only wraps header without copying it, so the pointer that Fields keeps
    // stays valid after the temporary is gone.
    Fields fields(QByteArray::fromRawData(header, sizeof header));
    *tag = fields.u8();
    const uint32_t size = fields.u32();
    // Checked before the buffer grows: a damaged 32-bit length could otherwise ask for nearly 4
    // GB.
    if (size > maxPayload)
        return false;
    m_payload.resize(qsizetype(size));
    return size == 0 || m_in.read(m_payload.data(), size);
}

// Handles a frame whose tag the caller did not want. A well-formed Failure frame fills m_failure
// for failure(); any other frame means the stream is out of step.
XlsStreamDecoder::Result XlsStreamDecoder::unexpected(uint8_t tag) {
    if (tag != Failure)
        return Result::Broken;
    Fields fields(m_payload);
    const uint8_t kind = fields.u8();
    m_failure.code = fields.i32();
    // The range is checked before the cast, so m_failure.kind only ever takes one of the four
    // named values.
    if (!fields.done() || kind < uint8_t(FailureKind::FreeXL) || kind > uint8_t(FailureKind::Formulas))
        return Result::Broken;
    m_failure.kind = FailureKind(kind);
    return Result::Failure;
}

// The outputs are written only after every name has arrived, so a stream cut short among the names
// leaves the caller's variables alone.
XlsStreamDecoder::Result XlsStreamDecoder::readBook(bool* date1904, QStringList* sheetNames) {
    uint8_t tag = 0;
    if (!readFrame(&tag))
        return Result::Broken;
    if (tag != Book)
        return unexpected(tag);
    Fields fields(m_payload);
    const uint8_t mode = fields.u8();
    const uint32_t count = fields.u32();
    if (!fields.done() || mode > 1 || count > maxSheets)
        return Result::Broken;
    m_date1904 = mode == 1;
    QStringList names;
    for (uint32_t i = 0; i < count; ++i) {
        // No Failure frame is accepted between the names: once the Book frame has come, each
        // announced name must follow.
        if (!readFrame(&tag) || tag != Name)
            return Result::Broken;
        names << QString::fromUtf8(m_payload);
    }
    *date1904 = m_date1904;
    *sheetNames = names;
    return Result::Ok;
}

XlsStreamDecoder::Result XlsStreamDecoder::readSheet(unsigned* rows, unsigned* columns) {
    uint8_t tag = 0;
    if (!readFrame(&tag))
        return Result::Broken;
    if (tag != Sheet)
        return unexpected(tag);
    Fields fields(m_payload);
    m_rows = fields.u32();
    m_columns = fields.u16();
    if (!fields.done() || m_rows > maxRows || m_columns > maxColumns)
        return Result::Broken;
    // One before the first row, so that row 0 passes the ascending check in readRow().
    m_lastRow = -1;
    *rows = m_rows;
    *columns = m_columns;
    return Result::Ok;
}

// Decodes the frame now in m_payload. A number that was cut short reads as 0 here; the done() at
// the end then rejects the cell.
bool XlsStreamDecoder::decodeCell(int* column, SheetCell* cell) {
    Fields fields(m_payload);
    *column = fields.u16();
    const auto type = CellType(fields.u8());
    switch (type) {
    case CellType::Int: {
        const int32_t value = fields.i32();
        cell->kind = SheetCell::Kind::Number;
        cell->number = value;
        cell->text = QString::number(value);
        break;
    }
    case CellType::Double:
        cell->kind = SheetCell::Kind::Number;
        cell->number = fields.f64();
        cell->text = formatGeneral(cell->number);
        break;
    case CellType::Text:
        cell->kind = SheetCell::Kind::Text;
        cell->text = QString::fromUtf8(fields.rest());
        break;
    case CellType::Date:
    case CellType::DateTime:
    case CellType::Time:
        dateCell(*cell, QString::fromUtf8(fields.rest()), type, m_date1904);
        break;
    case CellType::Boolean: {
        const uint8_t value = fields.u8();
        if (value > 1)
            return false;
        cell->kind = SheetCell::Kind::Boolean;
        cell->number = value;
        cell->text = value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    }
    case CellType::Error:
        cell->kind = SheetCell::Kind::Error;
        cell->text = QString::fromUtf8(fields.rest());
        break;
    case CellType::FormulaNumber: {
        const double value = fields.f64();
        const uint16_t id = fields.u16();
        const QByteArray code = fields.rest();
        // Without a format code of its own the cell uses the builtin format of that id; with a
        // code, the id is not used.
        if (code.isEmpty()) {
            formulaNumberCell(*cell, value, NumberFormat::builtin(id), m_date1904);
        } else {
            const NumberFormat own = NumberFormat::parse(QString::fromUtf8(code));
            formulaNumberCell(*cell, value, own, m_date1904);
        }
        break;
    }
    default:
        return false;
    }
    // Demands the exact length: an Int cell is 2 + 1 + 4 = 7 bytes, and 6 or 8 are both refused.
    return fields.done();
}

// Fills a vector indexed by column and gives the row number counted from 1, though the frame
// counts from 0. Cells at columns 1 and 3 give four entries, with 0 and 2 empty; nothing is added
// after the last cell.
XlsStreamDecoder::Result XlsStreamDecoder::readRow(int* rowNumber, std::vector<SheetCell>* cells) {
    cells->clear();
    uint8_t tag = 0;
    if (!readFrame(&tag))
        return Result::Broken;
    // A sheet end that carries bytes does not follow the framing.
    if (tag == SheetEnd)
        return m_payload.isEmpty() ? Result::End : Result::Broken;
    if (tag != Row)
        return unexpected(tag);
    Fields fields(m_payload);
    const uint32_t row = fields.u32();
    const uint16_t count = fields.u16();
    // Rows come once each, in order, inside the sheet, and hold between one cell and a full row.
    if (!fields.done() || row >= m_rows || long(row) <= m_lastRow || count == 0 || count > m_columns)
        return Result::Broken;
    m_lastRow = long(row);
    int lastColumn = -1;
    // row and count were copied out above because each readFrame() here overwrites the Row frame's
    // payload.
    for (uint16_t i = 0; i < count; ++i) {
        if (!readFrame(&tag))
            return Result::Broken;
        if (tag != Cell) {
            cells->clear();
            return unexpected(tag);
        }
        int column = 0;
        SheetCell cell;
        // Columns must rise strictly. That also keeps the resize below from shrinking the vector
        // and dropping cells already decoded.
        if (!decodeCell(&column, &cell) || column <= lastColumn || unsigned(column) >= m_columns) {
            cells->clear();
            return Result::Broken;
        }
        lastColumn = column;
        cells->resize(size_t(column)); // the cells left out before it are empty
        cells->push_back(std::move(cell));
    }
    *rowNumber = int(row) + 1;
    return Result::Ok;
}
