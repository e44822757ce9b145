#include "output/listing.h"

#include "common/altproc.h"
#include "engine/field.h"
#include "engine/query.h"
#include "output/numbertext.h"
#include "output/textappend.h"

#include <QLocale>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <vector>

namespace {
bool isText(DataType t) {
    return t == DataType::String || t == DataType::FixedChar || t == DataType::WideString;
}

bool isFloat(DataType t) {
    return t == DataType::Float || t == DataType::Currency || t == DataType::BCD;
}

// An exact number rounded to 3 decimals half away from zero, on its digits (no double between).
int64_t roundedToThreeDecimals(int64_t scaled, int& scale) {
    constexpr int places = 3;
    if (scale <= places)
        return scaled;
    int64_t divisor = 1;
    for (int i = places; i < scale; ++i)
        divisor *= 10;
    int64_t q = scaled / divisor;
    const int64_t rest = scaled % divisor;
    if ((rest < 0 ? -rest : rest) * 2 >= divisor)
        q += scaled < 0 ? -1 : 1;
    scale = places;
    return q;
}

// The exact number's listing text written into the line, without trailing zeros.
void appendExactRounded(QString& line, int64_t scaled, int scale, QChar decimalPoint) {
    char text[numberTextCapacity];
    scaled = roundedToThreeDecimals(scaled, scale);
    appendNumberText(line, text, scaledText(text, scaled, scale, true), decimalPoint);
}

QString valueText(const Field& f, qsizetype row) {
    if (f.isNullAt(row))
        return {};
    const DataType t = f.dataType();
    if (isFloat(t)) {
        if (!f.displayFormat().isEmpty())
            return f.displayTextAt(row);
        if (f.isExactNumeric()) {
            QString t;
            appendExactRounded(t, f.intAt(row), f.scale(), QLocale().decimalPoint().at(0));
            return t;
        }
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

// Blanks written by plain stores: QString::resize with a fill character goes one character at a
// time, and a listing is mostly padding.
// A long listing is tens of megabytes of new memory. Taken page by page on first write, its page
// faults cost as much as making the text; asked for at once (in large pages where the system
// gives them), the memory is there for a fraction of that. Only a hint: nothing depends on it.
void prepareForWriting(QString& text) {
#ifdef __linux__
    const qsizetype bytes = (text.capacity() - text.size()) * qsizetype(sizeof(QChar));
    static const long pageSize = sysconf(_SC_PAGESIZE);
    if (bytes < 4 * 1024 * 1024 || pageSize <= 0)
        return;
    const auto begin = reinterpret_cast<uintptr_t>(text.data() + text.size());
    const uintptr_t first = (begin + uintptr_t(pageSize) - 1) & ~uintptr_t(pageSize - 1);
    const uintptr_t last = (begin + uintptr_t(bytes)) & ~uintptr_t(pageSize - 1);
    if (last <= first)
        return;
    void* const start = reinterpret_cast<void*>(first);
#ifdef MADV_HUGEPAGE
    madvise(start, last - first, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    madvise(start, last - first, MADV_POPULATE_WRITE);
#endif
#else
    Q_UNUSED(text);
#endif
}

void padBlanks(QString& line, qsizetype n) {
    if (n <= 0)
        return;
    const qsizetype at = line.size();
    line.resize(at + n);
    char16_t* p = reinterpret_cast<char16_t*>(line.data()) + at;
    std::fill_n(p, n, u' ');
}

void appendPadded(QString& line, const QString& text, int width, bool left) {
    const qsizetype pad = qMax<qsizetype>(0, width - text.size());
    if (!left)
        padBlanks(line, pad);
    line += text;
    if (left)
        padBlanks(line, pad);
    line += QLatin1Char(' ');
}

// A text value straight from the store's UTF-8, padded on the right.
void appendTextPadded(QString& line, std::string_view bytes, int width) {
    const qsizetype start = line.size();
    appendUtf8(line, bytes);
    for (qsizetype i = start; i < line.size(); ++i)
        if (line[i] == QLatin1Char('\n') || line[i] == QLatin1Char('\r'))
            line[i] = QLatin1Char(' ');
    padBlanks(line, width - (line.size() - start));
    line += QLatin1Char(' ');
}

// Numbers, dates and times that need no string of their own: written into the line on the right
// of their column. False (nothing written) for the other values.
bool appendRightPadded(QString& line, const Field& f, qsizetype row, int width, QChar decimalPoint) {
    const qsizetype start = line.size();
    padBlanks(line, width); // room for the value on the right, trimmed below
    const qsizetype valueStart = line.size();
    bool written = false;
    const DataType t = f.dataType();
    if (isFloat(t)) {
        if (f.displayFormat().isEmpty() && f.isExactNumeric() && f.scale() <= maxNumberTextScale) {
            appendExactRounded(line, f.intAt(row), f.scale(), decimalPoint);
            written = true;
        }
    } else if (t != DataType::Boolean) {
        written = appendIntegerOrTemporal(line, f, row);
    }
    if (!written) {
        line.resize(start);
        return false;
    }
    // The value moves left over the blanks it does not need.
    line.remove(start, qMin<qsizetype>(width, line.size() - valueStart));
    line += QLatin1Char(' ');
    return true;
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
    prepareForWriting(out);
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
    const QChar decimalPoint = QLocale().decimalPoint().at(0);
    for (qsizetype r = 0; r < q.recordCount(); ++r) {
        for (int c = 0; c < q.fieldCount(); ++c) {
            const Field* f = q.field(c);
            if (f->isNullAt(r))
                appendPadded(out, QString(), f->displayWidth(), true);
            else if (direct[size_t(c)])
                appendTextPadded(out, f->bytesAt(r), f->displayWidth());
            else if (isText(f->dataType()) || !appendRightPadded(out, *f, r, f->displayWidth(), decimalPoint))
                appendPadded(out, valueText(*f, r), f->displayWidth(), isText(f->dataType()));
        }
        out += QLatin1Char('\n');
    }
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}
