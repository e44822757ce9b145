/*
 * Writes query results to a stdio stream as aligned text, CSV or TSV. write() opens the query in
 * chunks, puts out the header with the first one and then the rows of each; everything collects in
 * one byte buffer that is flushed when it passes 1 MiB and at the end. CSV and TSV cells are
 * appended as bytes where possible and otherwise go through cliValueText, so both ways have to
 * agree on how a value looks. The text format needs the column widths that writeHeader stores, so
 * the header must come before any row.
 */
#include "cli/resultwriter.h"

#include "engine/field.h"
#include "engine/query.h"
#include "engine/temporal.h"
#include "output/numbertext.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <charconv>

// Upper and lower case are equal, so 'CSV' works too. On false, which includes an empty name,
// format is left as it was; a default is the caller's business.
bool parseResultFormat(const QString& name, ResultFormat& format) {
    const QString n = name.toLower();
    if (n == QLatin1String("text"))
        format = ResultFormat::Text;
    else if (n == QLatin1String("csv"))
        format = ResultFormat::Csv;
    else if (n == QLatin1String("tsv"))
        format = ResultFormat::Tsv;
    else
        return false;
    return true;
}

namespace {

// Milliseconds appear only when they are not zero: 08:05:00, but 08:05:00.250. appendTime follows
// the same rule and has to change together with this one.
QString timeText(const QTime& t) {
    return t.msec() ? t.toString(QStringLiteral("hh:mm:ss.zzz")) : t.toString(QStringLiteral("hh:mm:ss"));
}

// True when the bytes are UTF-8 that QString::fromUtf8 takes as they are (no replacement
// character for a broken, overlong or surrogate sequence), so copying them writes the same bytes
// as decoding and encoding them again would.
bool isCleanUtf8(std::string_view b) {
    // Unsigned, because plain char may be signed and bytes from 0x80 up would then compare as
    // negative numbers.
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    const auto* end = p + b.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned low = 0x80, high = 0xBF; // the allowed range of the second byte
        // Two-byte sequences start at C2, since C0 and C1 could only encode ASCII characters in
        // overlong form.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F
            // would be a surrogate: ED A0 80 stands for U+D800 and is refused.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            // The same for four bytes: F0 needs at least 90 to reach U+10000, and F4 at most 8F to
            // stay within U+10FFFF.
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length test comes first so that p[1] is not read past the end. E2 82 at the end of
        // the text leaves 2 bytes where 3 are needed, so 2 <= 2 refuses it.
        if (end - p <= more || p[1] < low || p[1] > high)
            return false;
        // Starts at 2, as the second byte has just been checked against its narrower range.
        for (int i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += more + 1;
    }
    return true;
}

// Pads with zeros on the left: 7 with width 3 gives 007. A longer number is written in full, and
// value must not be negative, because the zeros would go before the sign.
void appendPadded(QByteArray& out, int value, int width) {
    char digits[16];
    const int n = int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    for (int i = n; i < width; ++i)
        out += '0';
    out.append(digits, n);
}

// ISO date, as QDate::toString(Qt::ISODate) writes it; false outside the years it writes.
bool appendIsoDate(QByteArray& out, int64_t julianDay) {
    int y = 0, m = 0, d = 0;
    temporal::toDate(int32_t(julianDay)).getDate(&y, &m, &d);
    // Four digits hold no other year. Nothing has been appended yet, and the caller falls back to
    // cliValueText.
    if (y < 0 || y > 9999)
        return false;
    appendPadded(out, y, 4);
    out += '-';
    appendPadded(out, m, 2);
    out += '-';
    appendPadded(out, d, 2);
    return true;
}

// hh:mm:ss, with .zzz when the time has milliseconds (its ticks are tenths of them).
bool appendTime(QByteArray& out, int64_t ticks) {
    // Drops the last digit of the ticks: 1234567 ticks are 123456 ms, written as 00:02:03.456.
    const int64_t msecs = ticks / 10;
    if (msecs < 0 || msecs >= 86400000)
        return false;
    const int seconds = int(msecs / 1000);
    appendPadded(out, seconds / 3600, 2);
    out += ':';
    // Whole minutes without the full hours: 3725 seconds are 62 minutes, 62 % 60 leaves 2, and the
    // time reads 01:02:05.
    appendPadded(out, seconds / 60 % 60, 2);
    out += ':';
    appendPadded(out, seconds % 60, 2);
    if (msecs % 1000) {
        out += '.';
        appendPadded(out, int(msecs % 1000), 3);
    }
    return true;
}

// A value's cliValueText as UTF-8, written straight into the output for the kinds that a result
// holds millions of; false (nothing written) for the others.
bool appendValueBytes(QByteArray& out, const Field& f, qsizetype row) {
    char text[numberTextCapacity];
    switch (f.dataType()) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
        // Exact numerics among the integer types are left to cliValueText, since the bare integer
        // would lose their scale.
        if (f.isExactNumeric())
            return false;
        out.append(text, std::to_chars(text, text + sizeof text, f.intAt(row)).ptr - text);
        return true;
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        // Exact numerics are formatted from the stored integer and its scale without passing
        // through a double, so no digit is lost to rounding. A larger scale, or a float that is
        // not stored as a double, goes to cliValueText.
        if (f.isExactNumeric() && f.scale() <= maxNumberTextScale)
            out.append(text, scaledText(text, f.intAt(row), f.scale(), false) - text);
        else if (!f.isExactNumeric() && f.def().storeKind == StoreKind::Double)
            out.append(text, roundTripText(text, f.floatAt(row)) - text);
        else
            return false;
        return true;
    case DataType::Date: {
        const qsizetype at = out.size();
        if (appendIsoDate(out, f.intAt(row)))
            return true;
        out.truncate(at);
        return false;
    }
    case DataType::Time: {
        const qsizetype at = out.size();
        if (appendTime(out, f.intAt(row)))
            return true;
        out.truncate(at);
        return false;
    }
    case DataType::DateTime: {
        const int64_t v = f.intAt(row);
        // The date and the blank may already be written when the time is refused. Cutting back to
        // this size keeps the promise that false leaves nothing behind.
        const qsizetype at = out.size();
        // Negative values are kept out because integer division rounds toward zero: -1 /
        // ticksPerDay is day 0, not the day before it.
        if (v >= 0 && appendIsoDate(out, v / temporal::ticksPerDay)) {
            out += ' ';
            if (appendTime(out, temporal::timeTicks(v)))
                return true;
        }
        out.truncate(at);
        return false;
    }
    default:
        return false;
    }
}

// A text straight from the store's UTF-8 when it is clean; false for the other kinds.
bool storedText(const Field& f, qsizetype row, std::string_view& bytes) {
    if (!isTextType(f.dataType()) ||
        (f.def().storeKind != StoreKind::Text && f.def().storeKind != StoreKind::LongText))
        return false;
    // bytes is set even when the check then fails, so the caller may use it only after true.
    bytes = f.bytesAt(row);
    return isCleanUtf8(bytes);
}

// The byte version of csvField, with the same rule for quoting. It looks through the value first,
// so that one without special characters is copied in a single append; say "hi" becomes "say
// ""hi""".
void appendCsvBytes(QByteArray& out, std::string_view b) {
    bool quote = false;
    for (const char c : b)
        quote = quote || c == ',' || c == '"' || c == '\n' || c == '\r';
    if (!quote) {
        out.append(b.data(), qsizetype(b.size()));
        return;
    }
    out += '"';
    for (const char c : b) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// The backslash is escaped too; otherwise a real TAB and the two characters \t in a value would
// come out the same.
void appendTsvBytes(QByteArray& out, std::string_view b) {
    for (const char c : b) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

// The reference for how values look: appendValueBytes must give the same text for each kind it
// handles itself.
QString cliValueText(const Field& field, qsizetype row) {
    if (field.isNullAt(row))
        return {};
    switch (field.dataType()) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        return field.decimalTextAt(row);
    case DataType::Boolean:
        return field.intAt(row) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case DataType::Date:
        return field.valueAt(row).toDate().toString(Qt::ISODate);
    case DataType::Time:
        return timeText(field.valueAt(row).toTime());
    case DataType::DateTime: {
        const QDateTime dt = field.valueAt(row).toDateTime();
        // Joined by hand to get a blank between date and time, where Qt's ISO form has a T.
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + timeText(dt.time());
    }
    case DataType::Blob:
    case DataType::Bytes: {
        const std::string_view bytes = field.bytesAt(row);
        // Two lower-case digits per byte, so the bytes 0A FF become 0aff.
        return QString::fromLatin1(QByteArray(bytes.data(), qsizetype(bytes.size())).toHex());
    }
    default:
        return field.textAt(row);
    }
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Doubling comes before the outer quotes are added, or those would be doubled as well.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A single pass over the characters, so that a backslash added for a TAB or line end is not
// escaped again.
QString tsvField(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The stream stays the caller's: it is flushed at the end of write() but not closed here.
ResultWriter::ResultWriter(FILE* out, ResultFormat format) : m_out(out), m_format(format) {}

void ResultWriter::put(const QString& text) {
    m_buffer += text.toUtf8();
    // Tested after appending, so the buffer can exceed 1 MiB by the last piece added.
    if (m_buffer.size() > (1 << 20))
        flush();
}

void ResultWriter::flush() {
    if (!m_buffer.isEmpty())
        fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_out);
    m_buffer.resize(0); // keeps the buffer's memory for the next block
}

void ResultWriter::writeHeader(const Query& query) {
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i)
        names << query.field(i)->fieldName();
    if (m_format == ResultFormat::Csv) {
        QStringList cells;
        for (const auto& n : names)
            cells << csvField(n);
        put(cells.join(QLatin1Char(',')) + QLatin1Char('\n'));
    } else if (m_format == ResultFormat::Tsv) {
        QStringList cells;
        for (const auto& n : names)
            cells << tsvField(n);
        put(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    } else {
        QString header, rule;
        for (int i = 0; i < query.fieldCount(); ++i) {
            // At least 6, which is also the length of <null>, so a NULL fits into every column. A
            // display width of 4 with the name ID gives 6.
            const int width = std::max<int>({query.field(i)->displayWidth(), int(names[i].size()), 6});
            m_widths << width;
            if (i) {
                header += QLatin1Char(' ');
                rule += QLatin1Char(' ');
            }
            header += names[i].leftJustified(width);
            rule += QString(width, QLatin1Char('='));
        }
        put(header + QLatin1Char('\n') + rule + QLatin1Char('\n'));
    }
}

void ResultWriter::writeDelimitedRows(const Query& query) {
    const int fields = query.fieldCount();
    const bool csv = m_format == ResultFormat::Csv;
    // Row numbers start again at 0 in each chunk; the total is kept in m_rows.
    for (qsizetype row = 0; row < query.recordCount(); ++row) {
        for (int i = 0; i < fields; ++i) {
            const Field& f = *query.field(i);
            // Written before the NULL test, so a NULL leaves an empty cell and later columns keep
            // their place. An empty text looks the same in the output.
            if (i)
                m_buffer += csv ? ',' : '\t';
            // The NULL test has to come first, as appendValueBytes does not check for it.
            if (f.isNullAt(row) || appendValueBytes(m_buffer, f, row))
                continue;
            // Texts and whatever else: the same quoting or escaping, on the UTF-8 bytes (the
            // characters it looks for are all ASCII).
            std::string_view bytes;
            // Declared outside the if because bytes may point into it until the cell has been
            // appended.
            QByteArray converted;
            if (!storedText(f, row, bytes)) {
                converted = cliValueText(f, row).toUtf8();
                bytes = std::string_view(converted.constData(), size_t(converted.size()));
            }
            if (csv)
                appendCsvBytes(m_buffer, bytes);
            else
                appendTsvBytes(m_buffer, bytes);
        }
        m_buffer += '\n';
        ++m_rows;
        if (m_buffer.size() > (1 << 20))
            flush();
    }
}

void ResultWriter::writeRows(const Query& query) {
    if (m_format != ResultFormat::Text) {
        writeDelimitedRows(query);
        return;
    }
    const int fields = query.fieldCount();
    QString line;
    for (qsizetype row = 0; row < query.recordCount(); ++row) {
        line.clear();
        for (int i = 0; i < fields; ++i) {
            const Field& f = *query.field(i);
            switch (m_format) {
            case ResultFormat::Csv:
                if (i)
                    line += QLatin1Char(',');
                line += csvField(cliValueText(f, row));
                break;
            case ResultFormat::Tsv:
                if (i)
                    line += QLatin1Char('\t');
                line += tsvField(cliValueText(f, row));
                break;
            case ResultFormat::Text: {
                if (i)
                    line += QLatin1Char(' ');
                const QString text = f.isNullAt(row) ? QStringLiteral("<null>") : cliValueText(f, row);
                // Decided by the field's type and not by the value, so <null> in a number column
                // is aligned to the right too.
                const bool number = isIntegerType(f.dataType()) || f.dataType() == DataType::Float ||
                                    f.dataType() == DataType::Currency || f.dataType() == DataType::BCD;
                // Justifying pads but does not cut: a value wider than its column is written whole
                // and moves the rest of the line to the right.
                line += number ? text.rightJustified(m_widths[i]) : text.leftJustified(m_widths[i]);
                break;
            }
            }
        }
        // Removes the padding of the last column, and with it any blanks at the end of the last
        // value itself.
        if (m_format == ResultFormat::Text)
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
        line += QLatin1Char('\n');
        put(line);
        ++m_rows;
    }
}

// Meant for one result per writer, since neither m_widths nor m_rows is reset: a second call would
// add to both.
qint64 ResultWriter::write(Query& query) {
    bool headerDone = false;
    // The callback runs per chunk of up to 10000 rows. The header is written inside it because it
    // needs the opened query's fields.
    query.openChunked(10000, [&] {
        if (!headerDone) {
            writeHeader(query);
            headerDone = true;
        }
        writeRows(query);
    });
    // The order matters: first the buffer goes into the stream, then the stream's own buffer is
    // written out.
    flush();
    fflush(m_out);
    return m_rows;
}
