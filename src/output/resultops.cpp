#include "output/resultops.h"

#include "engine/field.h"
#include "engine/query.h"
#include "schema/datascript.h"

#include <QStringDecoder>

namespace {
constexpr qsizetype hexDumpBytes = 64 * 1024;

// How many leading characters of value equal those of folded (already case-folded).
qsizetype commonPrefix(QStringView value, const QString& folded) {
    qsizetype n = 0;
    const qsizetype limit = qMin(value.size(), folded.size());
    while (n < limit) {
        const QChar a = value[n];
        if (a != folded[n] && a.toCaseFolded() != folded[n])
            break;
        ++n;
    }
    return n;
}

// The same on UTF-8 bytes, without making a string of every row: ASCII is compared directly,
// the rest of the prefix decoded only when a row gets that far.
qsizetype commonPrefixUtf8(std::string_view value, const QString& folded) {
    qsizetype n = 0;
    size_t i = 0;
    while (n < folded.size() && i < value.size()) {
        const auto b = static_cast<unsigned char>(value[i]);
        if (b >= 0x80) {
            const size_t take = qMin(value.size() - i, size_t(folded.size() - n) * 4);
            const QString rest = QString::fromUtf8(value.data() + i, qsizetype(take));
            return n + commonPrefix(rest, folded.mid(n));
        }
        const char lower = (b >= 'A' && b <= 'Z') ? char(b + 32) : char(b);
        if (QChar(QLatin1Char(lower)) != folded[n])
            break;
        ++n;
        ++i;
    }
    return n;
}
} // namespace

qsizetype locatePrefixRow(const Query& q, int field, const QString& text) {
    const QString folded = text.toCaseFolded();
    const Field* f = q.field(field);
    const bool utf8 = isBytesKind(f->def().storeKind) && f->dataType() != DataType::Blob &&
                      f->dataType() != DataType::Bytes;
    qsizetype best = -1;
    qsizetype bestLength = 0;
    for (qsizetype r = 0; r < q.recordCount(); ++r) {
        if (f->isNullAt(r))
            continue;
        const qsizetype n =
            utf8 ? commonPrefixUtf8(f->bytesAt(r), folded) : commonPrefix(f->displayTextAt(r), folded);
        if (n > bestLength) {
            bestLength = n;
            best = r;
            if (n == folded.size())
                break;
        }
    }
    return best;
}

QString insertScriptText(const Query& q, const QString& tableName) {
    QString out;
    QStringList names;
    QStringList values;
    for (qsizetype r = 0; r < q.recordCount(); ++r) {
        names.clear();
        values.clear();
        for (int i = 0; i < q.fieldCount(); ++i) {
            const Field* f = q.field(i);
            if (f->isNullAt(r))
                continue;
            names << f->fieldName();
            values << dataScriptValue(*f, r);
        }
        for (const QString& line : insertStatementLines(tableName, names, values)) {
            if (!out.isEmpty())
                out += QLatin1Char('\n');
            out += line;
        }
    }
    return out;
}

QString memoDisplayText(const Query& q, int field, qsizetype row) {
    const Field* f = q.field(field);
    if (f->isNullAt(row))
        return {};
    if (f->dataType() != DataType::Blob && f->dataType() != DataType::Bytes)
        return f->textAt(row);
    const std::string_view bytes = f->bytesAt(row);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!decoder.hasError())
        return text;
    QString dump = QStringLiteral("(%1 bytes)\n").arg(bytes.size());
    const qsizetype shown = qMin<qsizetype>(qsizetype(bytes.size()), hexDumpBytes);
    for (qsizetype at = 0; at < shown; at += 16) {
        dump += QStringLiteral("%1 ").arg(at, 8, 16, QLatin1Char('0'));
        for (qsizetype k = at; k < qMin(at + 16, shown); ++k)
            dump += QStringLiteral(" %1").arg(static_cast<unsigned char>(bytes[size_t(k)]), 2, 16,
                                              QLatin1Char('0'));
        dump += QLatin1Char('\n');
    }
    return dump;
}

