/*
 * Turns single field values into the bytes that dBase stores for them, throwing when a value does
 * not fit. bytes() chooses the form by the target type and text() serves callers that need encoded
 * text with their own limit; both end in the private helpers. They first note the row in
 * m_messageRow, which the helpers use in their error messages, so one writer must not be used by
 * two threads at once.
 */
#include "engine/filetables/dbasevalues.h"

#include "engine/datatype.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/tablefiles.h"
#include "engine/temporal.h"

#include <QDate>
#include <cmath>

namespace filetables {

// The path and code page are kept by reference, so the caller's strings must outlive the writer.
DbfValueWriter::DbfValueWriter(const QString& path, const QString& codePage)
    : m_path(path), m_codePage(codePage), m_codec(codecNamed(codePage)) {}

QByteArray DbfValueWriter::bytes(const DbfTarget& t, const Field& f, const FieldDef& def, qsizetype r,
                                 qsizetype messageRow) const {
    // r finds the value in the current block of rows, while messageRow, when given, is the row the
    // user would count.
    m_messageRow = messageRow < 0 ? r : messageRow;
    if (f.isNullAt(r))
        return {};
    switch (t.type) {
    case 'C':
        if (def.dataType == DataType::DateTime || def.dataType == DataType::Time)
            return temporalText(f, def, r);
        return encodedText(f, def, r, t.width);
    case 'N':
    case 'F':
        return number(t, f, def, r);
    case 'D': {
        const QDate d = f.valueAt(r).toDate();
        // The year must fit the four digits of yyyyMMdd.
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            throwValue(m_path, m_messageRow, def.name,
                       QStringLiteral("the date is outside the years 1 to 9999"));
        return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    }
    case 'L':
        return f.intAt(r) ? "T" : "F";
    }
    return {};
}

// Builds ISO text from ten-thousandths of a second: 471092500 ticks are 47109 seconds and 2500
// ticks, so "13:05:09.2500". With a date and a blank before it, this makes the 24 characters of
// dbfDateTimeWidth.
QByteArray DbfValueWriter::temporalText(const Field& f, const FieldDef& def, qsizetype r) const {
    const int64_t v = f.intAt(r);
    const auto two = [](int64_t n) { return QByteArray::number(qlonglong(n)).rightJustified(2, '0'); };
    const auto clock = [&](int64_t ticks) {
        const int64_t s = ticks / temporal::ticksPerSecond;
        return two(s / 3600) + ':' + two(s / 60 % 60) + ':' + two(s % 60) + '.' +
               QByteArray::number(qlonglong(ticks % temporal::ticksPerSecond)).rightJustified(4, '0');
    };
    if (def.dataType == DataType::Time) {
        // Must lie within one day, or the hours could pass 23.
        if (v < 0 || v >= temporal::ticksPerDay)
            throwValue(m_path, m_messageRow, def.name, QStringLiteral("the time is not a time of day"));
        return clock(v);
    }
    const QDate d = temporal::datePart(v);
    if (v < 0 || !d.isValid() || d.year() < 1 || d.year() > 9999)
        throwValue(m_path, m_messageRow, def.name,
                   QStringLiteral("the timestamp is outside the years 1 to 9999"));
    return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ' ' + clock(temporal::timeTicks(v));
}

QByteArray DbfValueWriter::text(const Field& f, const FieldDef& def, qsizetype r, int maxBytes) const {
    m_messageRow = r;
    return encodedText(f, def, r, maxBytes);
}

QByteArray DbfValueWriter::encodedText(const Field& f, const FieldDef& def, qsizetype r, int maxBytes) const {
    // Wide decimals as their digits, not as the double valueAt() gives.
    const QString text = f.isDecimalText() ? f.decimalTextAt(r) : f.valueAt(r).toString();
    QByteArray value;
    // A character missing from the code page is an error and not replaced, so text is not changed
    // silently.
    if (!encodeText(m_codec, text, value))
        throwValue(m_path, m_messageRow, def.name, unencodableReason(m_codec, text, m_codePage));
    // The limit counts encoded bytes, not characters, which differ in multi-byte code pages.
    if (value.size() > maxBytes)
        throwValue(m_path, m_messageRow, def.name,
                   QStringLiteral("the text is %1 bytes long in the code page %2, the field holds %3")
                       .arg(value.size())
                       .arg(m_codePage)
                       .arg(maxBytes));
    return value;
}

QByteArray DbfValueWriter::number(const DbfTarget& t, const Field& f, const FieldDef& def,
                                  qsizetype r) const {
    QByteArray value;
    // These values are written from their decimal digits, because a double could lose the last
    // ones of a long number.
    if (def.exact || isIntegerType(def.dataType) || isBytesKind(def.storeKind)) {
        value = f.decimalTextAt(r).toLatin1();
    } else {
        const double v = f.floatAt(r);
        if (!std::isfinite(v))
            throwValue(m_path, m_messageRow, def.name,
                       QStringLiteral("%1 is not a number a dBase field can hold").arg(v));
        value = QByteArray::number(v, 'f', t.decimals);
        // Reads the written text back to see whether the decimals were enough. 0.125 with 2
        // decimals comes back 0.005 or so off and throws; a difference within 1e-15 of the value
        // passes as rounding.
        const double back = value.toDouble();
        if (back != v && std::fabs(back - v) > 1e-15 * std::fabs(v))
            throwValue(
                m_path, r, def.name,
                QStringLiteral("%1 cannot be held with %2 decimals").arg(v, 0, 'g', 17).arg(t.decimals));
    }
    if (value.size() > t.width)
        throwValue(m_path, m_messageRow, def.name,
                   QStringLiteral("the number %1 is wider than the field's %2 characters")
                       .arg(QString::fromLatin1(value))
                       .arg(t.width));
    // Numbers are set to the right: "3.50" in a field of 8 gets four blanks before it. The check
    // above keeps the blank count from going negative.
    return QByteArray(t.width - value.size(), ' ') + value;
}

} // namespace filetables
