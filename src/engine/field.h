#pragma once

#include "engine/driver.h"

#include <QString>
#include <QVariant>

// A result column of an open query. Values are read from the query's store, at the query's
// current row or at any row.
class Field {
public:
    Field(const FieldDef& def, int index, const ResultStore* store, const qsizetype* currentRow);

    const QString& fieldName() const { return m_def.name; }
    DataType dataType() const { return m_def.dataType; }
    int size() const { return m_def.size; }
    int precision() const { return m_def.precision; }
    int scale() const { return m_def.scale; }
    bool isExactNumeric() const { return m_def.exact; }
    // An exact number wider than an integer holds, kept as its plain decimal text.
    bool isDecimalText() const {
        return (m_def.dataType == DataType::Float || m_def.dataType == DataType::Currency ||
                m_def.dataType == DataType::BCD) &&
               isBytesKind(m_def.storeKind);
    }
    bool required() const { return m_def.required; }
    int index() const { return m_index; }
    const FieldDef& def() const { return m_def; }

    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int width) { m_displayWidth = width; }
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }

    // At the current row.
    bool isNull() const;
    QVariant value() const;
    QString asString() const;
    QString displayText() const;
    int64_t asLargeInt() const;
    double asFloat() const;

    // At any row.
    bool isNullAt(qsizetype row) const;
    // Null: an invalid QVariant. Integers: int or qlonglong (qulonglong above it); floats and exact
    // numbers: double; dates: QDate, QTime, QDateTime (UTC, no zone); texts: QString; binary: QByteArray.
    QVariant valueAt(qsizetype row) const;
    // The value as text: numbers with the locale's decimal separator, dates as yyyy.mm.dd,
    // booleans as True/False; "" for null.
    QString textAt(qsizetype row) const;
    // textAt, or the display format applied to a number.
    QString displayTextAt(qsizetype row) const;
    // Exact numbers and integers as plain decimal text with "." (all digits of the scale);
    // floats as the shortest text that reads back as the same value; "" for null.
    QString decimalTextAt(qsizetype row) const;
    int64_t intAt(qsizetype row) const;   // raw integer (scaled for exact numbers, ticks for times)
    double floatAt(qsizetype row) const;  // numeric value as double
    std::string_view bytesAt(qsizetype row) const;

private:
    FieldDef m_def;
    int m_index;
    const ResultStore* m_store;
    const qsizetype* m_current;
    QString m_displayLabel;
    int m_displayWidth;
    QString m_displayFormat;
};

// Exact decimal text of a scaled integer ("-12.50" for -1250 with scale 2).
QString scaledToText(int64_t value, int scale, QChar decimalPoint = QLatin1Char('.'));
