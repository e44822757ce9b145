/*
 * Turns a sheet cell first into one text and then into the value bound for a database column. The
 * text from ImportValueText is what ImportBindValue takes along with the cell: it decides about
 * NULL, serves text and exact numeric columns, and is converted itself when the cell is no number
 * or valid date. A value that the column cannot hold ends in a ConvertError naming the text and
 * the field.
 */
#include "import/importvalue.h"

#include "engine/engineerror.h"
#include "engine/field.h"
#include "framework/persistence.h"

#include <QLocale>
#include <cmath>

namespace {
// The shortest digits that read back as the same double, without an exponent: 0.1 gives "0.1" and
// 1e15 gives "1000000000000000".
QString numberText(double v) {
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

ConvertError notValid(const Field& column, const QString& text) {
    return ConvertError(
        QStringLiteral("'%1' is not a valid value for the field %2").arg(text, column.fieldName()));
}

QVariant fromNumber(const Field& column, double v, const QString& text) {
    const DataType type = column.dataType();
    if (isTextType(type))
        return text;
    if (isIntegerType(type)) {
        // The limit lies just below the largest 64-bit integer, about 9.22e18, so the cast cannot
        // overflow. 3.0 is stored as 3, while 3.5 is refused instead of rounded.
        if (std::trunc(v) != v || std::fabs(v) > 9.2e18)
            throw notValid(column, text);
        return qlonglong(v);
    }
    switch (type) {
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        // The server converts the decimal text exactly; a double would round NUMERIC(18,4).
        return column.isExactNumeric() ? QVariant(text) : QVariant(v);
    case DataType::Boolean:
        return v != 0;
    default:
        throw notValid(column, text);
    }
}

QVariant fromDate(const Field& column, const QDateTime& dt, const QString& text) {
    switch (column.dataType()) {
    case DataType::Date:
        return dt.date();
    case DataType::DateTime:
        // Rebuilt from date and clock time to drop the time zone of the cell's value, so that no
        // later conversion shifts the hour.
        return QDateTime(dt.date(), dt.time());
    case DataType::Time:
        return dt.time();
    default:
        if (isTextType(column.dataType()))
            return text;
        throw notValid(column, text);
    }
}
} // namespace

QString ImportValueText(const SheetCell& cell) {
    switch (cell.kind) {
    case SheetCell::Kind::Empty:
        return {};
    case SheetCell::Kind::Number:
        return numberText(cell.number);
    case SheetCell::Kind::Date: {
        const QDateTime& dt = cell.dateTime;
        if (!dt.isValid())
            return cell.text.trimmed();
        // Midnight counts as "no time given", so a cell holding exactly 00:00:00 gives the date
        // alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy.MM.dd"));
        return dt.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
    }
    default:
        return cell.text.trimmed();
    }
}

QVariant ImportBindValue(const Field& column, const SheetCell* cell, const QString& text) {
    // Tested before any conversion, so an empty text is NULL for number and date columns too.
    if (text.isEmpty())
        return QVariant();
    QVariant value;
    if (cell && cell->kind == SheetCell::Kind::Number)
        value = fromNumber(column, cell->number, text);
    else if (cell && cell->kind == SheetCell::Kind::Date && cell->dateTime.isValid())
        value = fromDate(column, cell->dateTime, text);
    else
        value = TypedValue(column, text);
    // Checked last, on the converted value: "12345" is refused for a column of size 4 instead of
    // being cut. A size of 0 or less sets no limit.
    const DataType type = column.dataType();
    if ((type == DataType::String || type == DataType::FixedChar || type == DataType::WideString) &&
        column.size() > 0 && value.toString().size() > column.size())
        throw notValid(column, text);
    return value;
}
