#include "engine/filetables/dbasevalues.h"

#include "engine/datatype.h"
#include "engine/filetables/codepages.h"
#include "engine/filetables/tablefiles.h"

#include <QDate>
#include <cmath>

namespace filetables {

DbfValueWriter::DbfValueWriter(const QString& path, const QString& codePage)
    : m_path(path), m_codePage(codePage), m_codec(codecNamed(codePage)) {}

QByteArray DbfValueWriter::bytes(const DbfTarget& t, const Field& f, const FieldDef& def, qsizetype r) const {
    if (f.isNullAt(r))
        return {};
    switch (t.type) {
    case 'C':
        return text(f, def, r, t.width);
    case 'N':
    case 'F':
        return number(t, f, def, r);
    case 'D': {
        const QDate d = f.valueAt(r).toDate();
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            throwValue(m_path, r, def.name, QStringLiteral("the date is outside the years 1 to 9999"));
        return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    }
    case 'L':
        return f.intAt(r) ? "T" : "F";
    }
    return {};
}

QByteArray DbfValueWriter::text(const Field& f, const FieldDef& def, qsizetype r, int maxBytes) const {
    // Wide decimals as their digits, not as the double valueAt() gives.
    const QString text = f.isDecimalText() ? f.decimalTextAt(r) : f.valueAt(r).toString();
    QByteArray value;
    if (!encodeText(m_codec, text, value))
        throwValue(m_path, r, def.name, unencodableReason(m_codec, text, m_codePage));
    if (value.size() > maxBytes)
        throwValue(m_path, r, def.name,
                   QStringLiteral("the text is %1 bytes long in the code page %2, the field holds %3")
                       .arg(value.size())
                       .arg(m_codePage)
                       .arg(maxBytes));
    return value;
}

QByteArray DbfValueWriter::number(const DbfTarget& t, const Field& f, const FieldDef& def,
                                  qsizetype r) const {
    QByteArray value;
    if (def.exact || isIntegerType(def.dataType) || isBytesKind(def.storeKind)) {
        value = f.decimalTextAt(r).toLatin1();
    } else {
        const double v = f.floatAt(r);
        if (!std::isfinite(v))
            throwValue(m_path, r, def.name,
                       QStringLiteral("%1 is not a number a dBase field can hold").arg(v));
        value = QByteArray::number(v, 'f', t.decimals);
        const double back = value.toDouble();
        if (back != v && std::fabs(back - v) > 1e-15 * std::fabs(v))
            throwValue(
                m_path, r, def.name,
                QStringLiteral("%1 cannot be held with %2 decimals").arg(v, 0, 'g', 17).arg(t.decimals));
    }
    if (value.size() > t.width)
        throwValue(m_path, r, def.name,
                   QStringLiteral("the number %1 is wider than the field's %2 characters")
                       .arg(QString::fromLatin1(value))
                       .arg(t.width));
    return QByteArray(t.width - value.size(), ' ') + value;
}

} // namespace filetables
