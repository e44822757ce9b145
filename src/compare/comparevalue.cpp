/*
 * Turns one field value of a row into the SQL expression that stands for it in the script.
 * compareValueText picks the form by data type: text and binary values go through helpers that cut
 * long ones into joined pieces, and the rest is left to dataScriptValue.
 */
#include "common/sqlnames.h"
#include "compare/tablecompare.h"
#include "engine/field.h"
#include "schema/datascript.h"

#include <QDateTime>

namespace {

// Longer values are written as a text or binary BLOB built from pieces: one string literal may
// not pass 64 KB.
constexpr qsizetype kTextPiece = 8000;
// Counted in bytes before the hex form doubles them: a full piece is 32000 digits.
constexpr qsizetype kBinaryPiece = 16000;

QString textValue(const QString& text) {
    if (text.size() <= kTextPiece)
        return firebirdTextExpression(text);
    QStringList parts;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype n = std::min(kTextPiece, text.size() - at);
        // A character outside the basic plane takes two units and must not be cut in half. With
        // such a pair at units 7999 and 8000 of 8001 counted from 0, the pieces are 7999 and 2
        // units long.
        if (at + n < text.size() && text[at + n - 1].isHighSurrogate())
            --n;
        parts << firebirdTextExpression(text.mid(at, n));
        at += n;
    }
    // Casting the first piece is enough: joining to a BLOB yields a BLOB, while plain strings
    // would run into the VARCHAR limit.
    parts[0] = QStringLiteral("CAST(") + parts[0] + QStringLiteral(" AS BLOB SUB_TYPE TEXT)");
    return parts.join(QLatin1String(" || "));
}

QString binaryValue(std::string_view bytes) {
    // Wraps the bytes without copying, so it is valid only while the field's buffer is; the
    // returned text is a copy of its own.
    const QByteArray all = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    if (all.size() <= kBinaryPiece)
        return QStringLiteral("x'") + QString::fromLatin1(all.toHex().toUpper()) + QLatin1Char('\'');
    QStringList parts;
    for (qsizetype at = 0; at < all.size(); at += kBinaryPiece)
        parts << QStringLiteral("x'") + QString::fromLatin1(all.mid(at, kBinaryPiece).toHex().toUpper()) +
                     QLatin1Char('\'');
    parts[0] = QStringLiteral("CAST(") + parts[0] + QStringLiteral(" AS BLOB SUB_TYPE BINARY)");
    return parts.join(QLatin1String(" || "));
}
} // namespace

QString compareValueText(const Field& field, qsizetype row) {
    if (field.isNullAt(row))
        return QStringLiteral("NULL");
    // Comes before the switch so that exact numbers skip the type cases whatever their data type.
    if (field.isExactNumeric())
        return dataScriptValue(field, row);
    switch (field.dataType()) {
    case DataType::String:
    case DataType::WideString:
    case DataType::Memo:
    case DataType::FmtMemo:
        return textValue(field.textAt(row));
    case DataType::FixedChar: {
        // The padding of a CHAR depends on its declared length, so "AB" from a CHAR(5) and from a
        // CHAR(8) must give the same text. Only trailing spaces go.
        QString s = field.textAt(row);
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == QLatin1Char(' '))
            --n;
        s.truncate(n);
        return textValue(s);
    }
    case DataType::Boolean:
        return field.valueAt(row).toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case DataType::Blob:
    case DataType::Bytes:
        return binaryValue(field.bytesAt(row));
    default:
        return dataScriptValue(field, row);
    }
}

QString compareTime() {
    // Local time; MM is the month and mm the minutes, and without an AM/PM mark hh runs from 00 to
    // 23.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh.mm.ss"));
}
