/*
 * Turns the cells of one result column into integers, doubles, QVariants and several kinds of
 * text. The calls without a row look up the current row through a pointer to the query's cursor
 * and pass it to the matching method that takes a row, so a moved cursor shows at once and a
 * negative one reads as null. The conversions depend on the column's data type and on how the
 * store holds it: a scaled integer for exact numbers, a double, or plain text for decimals too
 * wide for an integer.
 */
#include "engine/field.h"

#include "engine/floatformat.h"
#include "engine/temporal.h"

#include <QLocale>
#include <charconv>
#include <cmath>

// The field definition is copied, but the store and the cursor are borrowed: both must outlive the
// field.
Field::Field(const FieldDef& def, int index, const ResultStore* store, const qsizetype* currentRow)
    : m_def(def), m_index(index), m_store(store), m_current(currentRow),
      m_displayWidth(defaultDisplayWidth(def.dataType, def.size)) {}

bool Field::isNull() const { return *m_current < 0 || isNullAt(*m_current); }
QVariant Field::value() const { return *m_current < 0 ? QVariant() : valueAt(*m_current); }
QString Field::asString() const { return *m_current < 0 ? QString() : textAt(*m_current); }
QString Field::displayText() const { return *m_current < 0 ? QString() : displayTextAt(*m_current); }
// Exact and floating-point columns go through floatAt and are rounded to the nearest whole number,
// halves away from zero: 1250 with scale 2 is 12.5 and gives 13. Null, or no current row, gives 0,
// so a caller that must tell null from a real 0 asks isNull first.
int64_t Field::asLargeInt() const {
    if (isNull())
        return 0;
    if (m_def.exact || m_def.storeKind == StoreKind::Double)
        return static_cast<int64_t>(std::llround(floatAt(*m_current)));
    return intAt(*m_current);
}
double Field::asFloat() const { return isNull() ? 0.0 : floatAt(*m_current); }

bool Field::isNullAt(qsizetype row) const { return m_store->isNull(row, m_index); }
int64_t Field::intAt(qsizetype row) const { return m_store->intAt(row, m_index); }
std::string_view Field::bytesAt(qsizetype row) const { return m_store->bytesAt(row, m_index); }

// Does not look for null; asFloat and displayTextAt do that before they call it. An exact number
// is its scaled integer divided by ten to the power of the scale, so beyond about 15 digits the
// result is the nearest double and no longer the exact value.
double Field::floatAt(qsizetype row) const {
    if (m_def.exact) {
        const int64_t v = m_store->intAt(row, m_index);
        return static_cast<double>(v) / std::pow(10.0, m_def.scale);
    }
    if (m_def.storeKind == StoreKind::Text || m_def.storeKind == StoreKind::LongText)
        return m_store->textAt(row, m_index).toDouble();
    return m_store->doubleAt(row, m_index);
}

QString scaledToText(int64_t value, int scale, QChar decimalPoint) {
    const bool negative = value < 0;
    // Work on the unsigned magnitude so INT64_MIN does not overflow.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        // Pads with zeros until one digit stands before the separator: 5 with scale 2 becomes
        // "005" and then "0.05".
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - scale, decimalPoint);
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

QVariant Field::valueAt(qsizetype row) const {
    if (m_store->isNull(row, m_index))
        return {};
    switch (m_def.dataType) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
        return QVariant(static_cast<int>(intAt(row)));
    case DataType::Largeint:
        return QVariant(static_cast<qlonglong>(intAt(row)));
    case DataType::Boolean:
        return QVariant(intAt(row) != 0);
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        // The integer types are tried before double, which holds all whole numbers exactly only up
        // to 2^53. 18446744073709551615 fails as qlonglong but fits qulonglong; a longer number
        // falls through to the double below.
        if (isBytesKind(m_def.storeKind) && m_def.scale == 0) {
            // A wide whole number kept as text: exact as an integer while one holds it.
            const QString digits = m_store->textAt(row, m_index);
            bool ok = false;
            const qlonglong v = digits.toLongLong(&ok);
            if (ok)
                return QVariant(v);
            const qulonglong u = digits.toULongLong(&ok); // the top of BIGINT UNSIGNED
            if (ok)
                return QVariant(u);
        }
        return QVariant(floatAt(row));
    case DataType::Date:
        return QVariant(temporal::toDate(static_cast<int32_t>(intAt(row))));
    case DataType::Time:
        return QVariant(temporal::toTime(static_cast<int32_t>(intAt(row))));
    case DataType::DateTime:
        return QVariant(temporal::toDateTime(intAt(row)));
    case DataType::Blob:
    case DataType::Bytes: {
        const auto b = bytesAt(row);
        // This constructor copies the bytes, so the variant stays valid after the store is
        // cleared.
        return QVariant(QByteArray(b.data(), qsizetype(b.size())));
    }
    default:
        return QVariant(m_store->textAt(row, m_index));
    }
}

QString Field::textAt(qsizetype row) const {
    if (m_store->isNull(row, m_index))
        return {};
    switch (m_def.dataType) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
        return QString::number(intAt(row));
    case DataType::Boolean:
        return intAt(row) ? QStringLiteral("True") : QStringLiteral("False");
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        if (m_def.exact || isBytesKind(m_def.storeKind)) {
            // Exact digits, without the trailing zeros a float would not show. Decimals wider
            // than an integer holds are kept as their plain text.
            QString t = m_def.exact ? scaledToText(intAt(row), m_def.scale, QLocale().decimalPoint().at(0))
                                    : m_store->textAt(row, m_index).replace(QLatin1Char('.'), QLocale().decimalPoint().at(0));
            // With scale 0 the zeros belong to the number: 100 must not shrink to 1. With scale 2,
            // 1250 goes from "12.50" to "12.5", while 1200 loses both zeros and then the separator
            // left at the end.
            if (m_def.scale > 0) {
                while (t.endsWith(QLatin1Char('0')))
                    t.chop(1);
                if (!t.isEmpty() && !t.back().isDigit())
                    t.chop(1);
            }
            // A stored text such as "-0.00" has been cut down to "-0" by now.
            return t == QLatin1String("-0") ? QStringLiteral("0") : t;
        }
        return floatToStr(floatAt(row));
    case DataType::Date:
        return temporal::toDate(static_cast<int32_t>(intAt(row))).toString(QStringLiteral("yyyy.MM.dd"));
    case DataType::Time:
        return temporal::toTime(static_cast<int32_t>(intAt(row))).toString(QStringLiteral("hh:mm:ss"));
    case DataType::DateTime: {
        const int64_t v = intAt(row);
        const QString d = temporal::datePart(v).toString(QStringLiteral("yyyy.MM.dd"));
        // A time part of zero shows the date alone. Fractions of a second are not shown.
        const int32_t t = temporal::timeTicks(v);
        return t == 0 ? d : d + QLatin1Char(' ') + temporal::toTime(t).toString(QStringLiteral("hh:mm:ss"));
    }
    case DataType::Blob:
    case DataType::Bytes: {
        const auto b = bytesAt(row);
        // Latin-1 gives each byte the character of the same number, so binary data cannot fail to
        // decode.
        return QString::fromLatin1(b.data(), qsizetype(b.size()));
    }
    default:
        return m_store->textAt(row, m_index);
    }
}

QString Field::displayTextAt(qsizetype row) const {
    if (m_displayFormat.isEmpty() || m_store->isNull(row, m_index))
        return textAt(row);
    switch (m_def.dataType) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::Largeint:
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        // The format works on a double, so a wide exact number may lose digits here that textAt
        // keeps.
        return formatFloat(m_displayFormat, floatAt(row));
    default:
        return textAt(row);
    }
}

// The exact test comes first because the stored integer means nothing without its scale: 1250 with
// scale 2 must give "12.50", not "1250". Unlike textAt, numbers keep their trailing zeros and take
// no separator from the locale.
QString Field::decimalTextAt(qsizetype row) const {
    if (m_store->isNull(row, m_index))
        return {};
    if (m_def.exact)
        return scaledToText(intAt(row), m_def.scale);
    if (isIntegerType(m_def.dataType))
        return QString::number(intAt(row));
    if (m_def.storeKind == StoreKind::Double) {
        // The shortest text that reads back as the same double: 0.1, not 0.10000000000000001.
        const double v = floatAt(row);
        if (v == 0.0)
            return QStringLiteral("0"); // also for -0.0
        char text[32];
        // to_chars writes no terminating zero, so the length comes from r.ptr. The shortest form
        // of a double needs at most 24 characters, which fits the buffer.
        const auto r = std::to_chars(text, text + sizeof text, v);
        return QString::fromLatin1(text, qsizetype(r.ptr - text));
    }
    if (m_def.dataType == DataType::Float || m_def.dataType == DataType::Currency || m_def.dataType == DataType::BCD)
        return m_store->textAt(row, m_index); // wide exact decimals, kept as their text
    return textAt(row);
}
