/*
 * Works on the rows a query holds: finds the row that best matches typed text, writes the rows as
 * INSERT statements, and makes a memo or binary value readable. The search compares text kept as
 * bytes directly as UTF-8 against a key prepared once by keyChars, and other fields through their
 * display text. All three functions read without changing the query.
 */
#include "output/resultops.h"

#include "engine/field.h"
#include "engine/query.h"
#include "schema/datascript.h"

#include <QStringDecoder>
#include <cstring>
#include <vector>

namespace {
// At 16 bytes a line, a dump has at most 4096 lines.
constexpr qsizetype hexDumpBytes = 64 * 1024;

// How many leading characters of value equal those of folded (already case-folded).
qsizetype commonPrefix(QStringView value, const QString& folded) {
    qsizetype n = 0;
    const qsizetype limit = qMin(value.size(), folded.size());
    while (n < limit) {
        const QChar a = value[n];
        // The plain comparison comes first, as it spares folding a character that already matches.
        if (a != folded[n] && a.toCaseFolded() != folded[n])
            break;
        ++n;
    }
    return n;
}

// One character of the typed text in the two cases a value may hold it in, as UTF-8.
struct KeyChar {
    QByteArray lower;
    QByteArray upper;
    char32_t folded;
    bool ascii; // both cases are one byte: compared without a call
    // First bytes of lower and upper; they stand for the whole character only when ascii is set.
    char lo;
    char up;
};

std::vector<KeyChar> keyChars(const QString& text) {
    std::vector<KeyChar> out;
    for (char32_t c : text.toUcs4()) {
        // Converted as a string because one character can become several: "ß" in upper case is
        // "SS".
        const QString one = QString::fromUcs4(&c, 1);
        const QByteArray lower = one.toLower().toUtf8();
        const QByteArray upper = one.toUpper().toUtf8();
        // Both cases need checking: the Kelvin sign has the one-byte lower case "k" but a longer
        // upper case.
        const bool ascii =
            lower.size() == 1 && upper.size() == 1 && uchar(lower[0]) < 0x80 && uchar(upper[0]) < 0x80;
        out.push_back({lower, upper, QChar::toCaseFolded(c), ascii, lower[0], upper[0]});
    }
    return out;
}

// The code point at value[i] and its length in bytes (1 for a broken sequence).
char32_t decodeAt(std::string_view value, size_t i, size_t& length) {
    const auto b = static_cast<unsigned char>(value[i]);
    // The lead byte tells how many bytes follow and gives the top bits.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
    // A sequence that would run past the end counts as one byte, so the loop below stays inside
    // value.
    if (i + size_t(extra) >= value.size() + (extra ? 0 : 1))
        extra = 0;
    // Each further byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = E9, "é".
    for (int k = 1; k <= extra; ++k)
        c = (c << 6) | (static_cast<unsigned char>(value[i + size_t(k)]) & 0x3F);
    length = size_t(extra) + 1;
    return c;
}

bool startsWithAt(std::string_view value, size_t i, const QByteArray& bytes) {
    // Needs i no larger than the size, or the unsigned subtraction wraps; commonPrefixUtf8 checks
    // that first.
    return value.size() - i >= size_t(bytes.size()) &&
           std::memcmp(value.data() + i, bytes.constData(), size_t(bytes.size())) == 0;
}

// The same on UTF-8 bytes, without making a string of every row: each typed character is
// matched as its lower- or upper-case bytes, and only a value character in another case form
// is decoded and folded.
qsizetype commonPrefixUtf8(std::string_view value, const std::vector<KeyChar>& key) {
    // i counts bytes of the value, n typed characters; they drift apart as soon as a character
    // takes several bytes.
    size_t i = 0;
    qsizetype n = 0;
    for (const KeyChar& k : key) {
        if (i >= value.size())
            break;
        if (k.ascii) {
            const char b = value[i];
            if (b != k.lo && b != k.up)
                break;
            ++i;
        } else if (startsWithAt(value, i, k.lower)) {
            i += size_t(k.lower.size());
        } else if (startsWithAt(value, i, k.upper)) {
            i += size_t(k.upper.size());
        } else {
            // Catches forms that are neither the lower nor the upper case: a typed "σ" meets a
            // final "ς", which folds to the same character.
            size_t length = 1;
            const char32_t c = decodeAt(value, i, length);
            if (QChar::toCaseFolded(c) != k.folded)
                break;
            i += length;
        }
        ++n;
    }
    return n;
}
} // namespace

// Reads the rows in order and keeps the longest match: "Mu" against "Adam", "Maier", "Muller"
// scores 0, 1, 2 and gives row 2. An empty text, or one whose first character no row shares, gives
// -1.
qsizetype locatePrefixRow(const Query& q, int field, const QString& text) {
    const QString folded = text.toCaseFolded();
    const std::vector<KeyChar> key = keyChars(text);
    const auto keyLength = qsizetype(key.size());
    const Field* f = q.field(field);
    // Blob and Bytes fields may be kept as bytes too, but these need not be text.
    const bool utf8 = isBytesKind(f->def().storeKind) && f->dataType() != DataType::Blob &&
                      f->dataType() != DataType::Bytes;
    qsizetype best = -1;
    qsizetype bestLength = 0;
    for (qsizetype r = 0; r < q.recordCount(); ++r) {
        if (f->isNullAt(r))
            continue;
        const qsizetype n =
            utf8 ? commonPrefixUtf8(f->bytesAt(r), key) : commonPrefix(f->displayTextAt(r), folded);
        // Strictly greater, so the first of equally good rows wins.
        if (n > bestLength) {
            bestLength = n;
            best = r;
            // A full match cannot be beaten. The two lengths differ in unit: code points for
            // UTF-8, UTF-16 units otherwise.
            if (n == (utf8 ? keyLength : folded.size()))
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
            // A null field is left out of both lists, which keeps names and values in step.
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

// Text comes back as it is; binary data is shown as text if it decodes as UTF-8, otherwise as a
// hex dump.
QString memoDisplayText(const Query& q, int field, qsizetype row) {
    const Field* f = q.field(field);
    if (f->isNullAt(row))
        return {};
    if (f->dataType() != DataType::Blob && f->dataType() != DataType::Bytes)
        return f->textAt(row);
    const std::string_view bytes = f->bytesAt(row);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // Tells of errors only once decode() has run.
    if (!decoder.hasError())
        return text;
    // Gives the full size even when the dump below is cut: 100000 bytes are announced and 65536
    // shown.
    QString dump = QStringLiteral("(%1 bytes)\n").arg(bytes.size());
    const qsizetype shown = qMin<qsizetype>(qsizetype(bytes.size()), hexDumpBytes);
    for (qsizetype at = 0; at < shown; at += 16) {
        // The offset is in hex, so the second line starts with "00000010". Bytes go through
        // unsigned char, as a negative char would print as a long number.
        dump += QStringLiteral("%1 ").arg(at, 8, 16, QLatin1Char('0'));
        for (qsizetype k = at; k < qMin(at + 16, shown); ++k)
            dump += QStringLiteral(" %1").arg(static_cast<unsigned char>(bytes[size_t(k)]), 2, 16,
                                              QLatin1Char('0'));
        dump += QLatin1Char('\n');
    }
    return dump;
}
