/*
 * Turns field values into typed spreadsheet cells, picks the writer for a file format and makes
 * valid sheet names. fillSheetCell chooses the cell's kind from the field's data type and falls
 * back to text where a spreadsheet number or date could not hold the value exactly. The helpers
 * before it decide that: significantDigits and setExactNumber for decimals, dateSerial for days.
 */
#include "output/workbook.h"

#include "engine/engineerror.h"
#include "engine/field.h"
#include "engine/temporal.h"

#include <QDate>
#include <cstdlib>

std::unique_ptr<WorkbookWriter> createXlsxWriter(const QString& path, const QString& shownName,
                                                 bool macroEnabled);
std::unique_ptr<WorkbookWriter> createXlsWriter(const QString& path, const QString& shownName);

namespace {
// Julian day of 1899-12-30, day 0 of the serial numbers, and of 1900-03-01, the first day whose
// serial number is right (spreadsheets count a 29 February 1900 that never was).
constexpr qint64 serialEpoch = 2415019;
constexpr qint64 firstSoundSerialDay = 2415080;

// Significant digits of a plain decimal text: leading zeros and trailing zeros of a fraction
// do not count.
int significantDigits(const QString& decimal) {
    // "-0.00120" counts 2 digits (12), "1200.50" counts 5 (12005), "1200" counts 2 and "0" counts
    // none. The sign drops out because only digits are collected.
    QString digits;
    const qsizetype point = decimal.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? decimal : decimal.left(point);
    QString fraction = point < 0 ? QString() : decimal.mid(point + 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    for (QChar c : whole + fraction)
        if (c.isDigit())
            digits += c;
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
        ++lead;
    digits = digits.mid(lead);
    // Trailing zeros of a whole number are exact in a double as long as the rest is.
    if (fraction.isEmpty())
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
    return int(digits.size());
}

// A double gives back every decimal of up to 15 significant digits unchanged; with more, the last
// ones may differ.
constexpr int spreadsheetDigits = 15;
// Integers below 10^15 have at most 15 digits: a spreadsheet number keeps them all.
constexpr int64_t exactInDouble = 1000000000000000LL;
// Indexed by a field's scale, 0 to 18; fillSheetCell checks that range before it looks here.
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// 1234567890123456 has 16 significant digits and stays text, while 1000000000000000 counts as one
// digit and becomes a number.
void setExactNumber(SheetCell& cell, const QString& decimal) {
    if (significantDigits(decimal) > spreadsheetDigits) {
        cell.setText(decimal);
        return;
    }
    cell.kind = SheetCell::Kind::Number;
    cell.number = decimal.toDouble();
}

// Rows are counted from 0 in the code and from 1 in the message.
[[noreturn]] void tooLong(const Field& field, qsizetype row, qsizetype length) {
    throw AppError(
        QStringLiteral("Row %1, field %2: the text of %3 characters does not fit into a spreadsheet cell "
                       "(at most %4 characters).")
            .arg(row + 1)
            .arg(field.fieldName())
            .arg(length)
            .arg(maxCellTextLength));
}
} // namespace

// For texts made here and not held by the field's store: owned keeps the bytes and must be filled
// before utf8 is set from it.
void SheetCell::setText(const QString& text) {
    kind = Kind::Text;
    owned = text.toStdString();
    utf8 = owned;
}

// Returns false for days before 1900-03-01 and leaves serial untouched, so the caller has to write
// the date as text. 1900-03-01 itself gives 2415080 - 2415019 = 61.
bool dateSerial(qint64 julianDay, double& serial) {
    if (julianDay < firstSoundSerialDay)
        return false;
    serial = double(julianDay - serialEpoch);
    return true;
}

// A null value sets only the kind to Empty; number and utf8 may still hold an earlier value, so a
// reader of the cell must go by kind.
void fillSheetCell(SheetCell& cell, const Field& field, qsizetype row) {
    cell.kind = SheetCell::Kind::Empty;
    if (field.isNullAt(row))
        return;
    switch (field.dataType()) {
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
        cell.kind = SheetCell::Kind::Number;
        cell.number = double(field.intAt(row));
        return;
    case DataType::Largeint: {
        const int64_t v = field.intAt(row);
        // Both limits are excluded, so 10^15 itself goes through the digit count and still ends as
        // a number.
        if (v > -exactInDouble && v < exactInDouble) {
            cell.kind = SheetCell::Kind::Number;
            cell.number = double(v);
        } else {
            setExactNumber(cell, QString::number(v));
        }
        return;
    }
    case DataType::Float:
    case DataType::Currency:
    case DataType::BCD:
        if (field.isExactNumeric()) {
            const int64_t v = field.intAt(row);
            // Fewer than 16 digits: the double nearest to the decimal, as reading its text gives.
            if (v > -exactInDouble && v < exactInDouble && field.scale() >= 0 && field.scale() < 19) {
                cell.kind = SheetCell::Kind::Number;
                // 12345 with scale 2 gives 123.45. Both operands are exact doubles, so the result
                // is rounded only once, by the division.
                cell.number = double(v) / powersOfTen[field.scale()];
            } else {
                setExactNumber(cell, field.decimalTextAt(row));
            }
        } else if (field.isDecimalText()) {
            // DECIMAL(65) or BIGINT UNSIGNED digits: a number where a cell holds them all.
            setExactNumber(cell, field.decimalTextAt(row));
        } else {
            cell.kind = SheetCell::Kind::Number;
            cell.number = field.floatAt(row);
        }
        return;
    case DataType::Boolean:
        cell.kind = SheetCell::Kind::Boolean;
        cell.number = field.intAt(row) != 0 ? 1 : 0;
        return;
    case DataType::Date: {
        const qint64 day = field.intAt(row);
        // The kind becomes Date only after the serial is known to be valid; setText sets the kind
        // itself.
        if (dateSerial(day, cell.number))
            cell.kind = SheetCell::Kind::Date;
        else
            cell.setText(field.textAt(row));
        return;
    }
    case DataType::Time:
        cell.kind = SheetCell::Kind::Time;
        // A time is a fraction of the day: 18:00 gives 0.75.
        cell.number = double(field.intAt(row)) / double(temporal::ticksPerDay);
        return;
    case DataType::DateTime: {
        const int64_t v = field.intAt(row);
        // The value is the Julian day times ticksPerDay plus the ticks since midnight. 1970-01-01
        // 06:00 splits into day 2440588, serial 25569, and a quarter of a day, which makes
        // 25569.25.
        const qint64 day = v / temporal::ticksPerDay;
        if (dateSerial(day, cell.number)) {
            cell.kind = SheetCell::Kind::DateTime;
            cell.number += double(v % temporal::ticksPerDay) / double(temporal::ticksPerDay);
        } else {
            const QTime t = temporal::toTime(temporal::timeTicks(v));
            cell.setText(temporal::datePart(v).toString(QStringLiteral("yyyy.MM.dd")) + QLatin1Char(' ') +
                         t.toString(QStringLiteral("hh:mm:ss")));
        }
        return;
    }
    case DataType::Blob:
    case DataType::Bytes:
        cell.kind = SheetCell::Kind::Text;
        cell.utf8 = "(BLOB)";
        return;
    default:
        break;
    }
    // Texts: the store holds them as UTF-8 already.
    cell.kind = SheetCell::Kind::Text;
    cell.utf8 = field.bytesAt(row);
    // The limit counts UTF-16 units, and each of them takes at least one byte in UTF-8. A value
    // within the limit in bytes therefore fits without decoding; only longer ones are converted to
    // count their real length.
    if (cell.utf8.size() > size_t(maxCellTextLength)) {
        const qsizetype length = QString::fromUtf8(cell.utf8.data(), qsizetype(cell.utf8.size())).size();
        if (length > maxCellTextLength)
            tooLong(field, row, length);
    }
}

// Expects the extension with its dot, in upper or lower case. For an unknown one format stays as
// it was, so it may be used only after true.
bool workbookFormatOf(const QString& extension, WorkbookWriter::Format& format) {
    const QString e = extension.toUpper();
    if (e == QLatin1String(".XLS"))
        format = WorkbookWriter::Format::Xls;
    else if (e == QLatin1String(".XLSX"))
        format = WorkbookWriter::Format::Xlsx;
    else if (e == QLatin1String(".XLSM"))
        format = WorkbookWriter::Format::Xlsm;
    else
        return false;
    return true;
}

// The shown name falls back to the path when it is empty. Xlsx and Xlsm share one writer and
// differ only in its macro flag.
std::unique_ptr<WorkbookWriter> createWorkbookWriter(WorkbookWriter::Format format, const QString& path,
                                                     const QString& shownName) {
    const QString shown = shownName.isEmpty() ? path : shownName;
    switch (format) {
    case WorkbookWriter::Format::Xls:
        return createXlsWriter(path, shown);
    case WorkbookWriter::Format::Xlsx:
        return createXlsxWriter(path, shown, false);
    case WorkbookWriter::Format::Xlsm:
        return createXlsxWriter(path, shown, true);
    }
    return nullptr;
}

// Cleans the wanted name first and then makes it unique among the taken ones, compared without
// regard to case. The limit is 31 characters less reserve, which is held between 0 and 20, so at
// least 11 remain.
QString validSheetName(const QString& wanted, const QStringList& taken, int reserve) {
    QString name = wanted;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    const int limit = 31 - qBound(0, reserve, 20);
    name = name.left(limit);
    // Done after the cut, because shortening can leave an apostrophe at the end that stood inside
    // the name before.
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Query");
    auto isTaken = [&taken](const QString& n) {
        for (const QString& t : taken)
            if (t.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString candidate = name;
    // Each try starts from the cleaned name, so endings do not pile up: "Data", "Data~2",
    // "Data~3". The name is shortened to make room: with a limit of 31, its first 29 characters
    // are kept before "~2".
    for (int n = 2; isTaken(candidate); ++n) {
        const QString ending = QStringLiteral("~%1").arg(n);
        candidate = name.left(limit - int(ending.size())) + ending;
    }
    return candidate;
}
