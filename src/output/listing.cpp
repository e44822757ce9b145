#include "output/listing.h"

#include "common/altproc.h"
#include "engine/field.h"
#include "engine/query.h"
#include "output/textappend.h"

#include <QLocale>
#include <vector>

namespace {
bool isText(DataType t) {
    return t == DataType::String || t == DataType::FixedChar || t == DataType::WideString;
}

bool isFloat(DataType t) {
    return t == DataType::Float || t == DataType::Currency || t == DataType::BCD;
}

// An exact number rounded to 3 decimals half away from zero, on its digits (no double between).
QString exactRoundedText(int64_t scaled, int scale) {
    constexpr int places = 3;
    if (scale > places) {
        int64_t divisor = 1;
        for (int i = places; i < scale; ++i)
            divisor *= 10;
        int64_t q = scaled / divisor;
        const int64_t rest = scaled % divisor;
        if ((rest < 0 ? -rest : rest) * 2 >= divisor)
            q += scaled < 0 ? -1 : 1;
        scaled = q;
        scale = places;
    }
    QString t = scaledToText(scaled, scale, QLocale().decimalPoint().at(0));
    if (scale > 0) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (!t.isEmpty() && !t.back().isDigit())
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString valueText(const Field& f, qsizetype row) {
    if (f.isNullAt(row))
        return {};
    const DataType t = f.dataType();
    if (isFloat(t)) {
        if (!f.displayFormat().isEmpty())
            return f.displayTextAt(row);
        if (f.isExactNumeric())
            return exactRoundedText(f.intAt(row), f.scale());
        return VariantToText(QVariant(f.floatAt(row)));
    }
    if (isIntegerType(t))
        return QString::number(f.intAt(row));
    if (t == DataType::Blob || t == DataType::Bytes)
        return QStringLiteral("(BLOB)");
    QString text = f.textAt(row);
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return text;
}

void appendPadded(QString& line, const QString& text, int width, bool left) {
    const qsizetype pad = qMax<qsizetype>(0, width - text.size());
    if (!left)
        appendBlanks(line, pad);
    line += text;
    if (left)
        appendBlanks(line, pad);
    line += QLatin1Char(' ');
}

// A text value straight from the store's UTF-8, padded on the right.
void appendTextPadded(QString& line, std::string_view bytes, int width) {
    const qsizetype start = line.size();
    appendUtf8(line, bytes);
    for (qsizetype i = start; i < line.size(); ++i)
        if (line[i] == QLatin1Char('\n') || line[i] == QLatin1Char('\r'))
            line[i] = QLatin1Char(' ');
    appendBlanks(line, width - (line.size() - start));
    line += QLatin1Char(' ');
}
} // namespace

QString listingText(const Query& q, const QString& title) {
    if (!q.active())
        return {};
    QString out;
    int lineWidth = 0;
    for (int c = 0; c < q.fieldCount(); ++c)
        lineWidth += q.field(c)->displayWidth() + 1;
    out.reserve(qsizetype(lineWidth + 2) * (q.recordCount() + 4) + title.size());
    if (!title.isEmpty()) {
        out += title;
        out += QLatin1String("\n\n");
    }
    QString line;
    for (int c = 0; c < q.fieldCount(); ++c) {
        const Field* f = q.field(c);
        appendPadded(line, f->displayLabel().left(f->displayWidth()), f->displayWidth(),
                     isText(f->dataType()));
    }
    out += line;
    out += QLatin1String("\n\n");
    std::vector<bool> direct; // texts the store holds as UTF-8
    for (int c = 0; c < q.fieldCount(); ++c)
        direct.push_back(isText(q.field(c)->dataType()) && isBytesKind(q.field(c)->def().storeKind));
    for (qsizetype r = 0; r < q.recordCount(); ++r) {
        for (int c = 0; c < q.fieldCount(); ++c) {
            const Field* f = q.field(c);
            if (direct[size_t(c)] && !f->isNullAt(r))
                appendTextPadded(out, f->bytesAt(r), f->displayWidth());
            else
                appendPadded(out, valueText(*f, r), f->displayWidth(), isText(f->dataType()));
        }
        out += QLatin1Char('\n');
    }
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}
