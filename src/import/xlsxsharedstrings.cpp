/*
 * Reads the shared-strings part as a stream and hands the strings out by index. load() gathers an
 * item's text across its runs, decodes the escapes and appends the result through add(); at() then
 * copies a string out of the arena between two neighbouring start offsets. Until load() has run,
 * size() is 0 and at() returns false.
 */
#include "import/xlsxsharedstrings.h"

#include "import/xlsxpackage.h"

bool XlsxSharedStrings::add(const QString& text, qint64 maxCharacters) {
    // Checked before the insert, so a refused string leaves both vectors as they were. The count
    // is in UTF-16 units.
    if (qint64(m_arena.size()) + text.size() > maxCharacters)
        return false;
    const auto* data = reinterpret_cast<const char16_t*>(text.utf16());
    m_arena.insert(m_arena.end(), data, data + text.size());
    // The end of this string is the start of the next: "ab", "" and "c" give the starts 0, 2, 2,
    // 3. An empty string thus still takes an index.
    m_starts.push_back(qint64(m_arena.size()));
    return true;
}

bool XlsxSharedStrings::load(XlsxPackage& package, const QString& part, QString* reason) {
    m_arena.clear();
    m_starts.assign(1, 0);
    XmlPartStream stream;
    if (!stream.open(package, part, reason))
        return false;
    const XlsxLimits& limits = package.limits();
    QString text;
    bool inItem = false, inText = false;
    int phonetic = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = stream.next();
        if (token == QXmlStreamReader::Invalid) {
            *reason = stream.reason();
            return false;
        }
        if (token == QXmlStreamReader::EndDocument)
            break;
        const QStringView name = stream.localName();
        if (token == QXmlStreamReader::StartElement) {
            if (name == QLatin1String("si")) {
                inItem = true;
                text.clear();
            } else if (name == QLatin1String("rPh")) {
                ++phonetic;
            } else if (name == QLatin1String("t")) {
                inText = inItem && phonetic == 0;
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (inText)
                text += stream.xml().text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("t")) {
                inText = false;
            } else if (name == QLatin1String("rPh")) {
                --phonetic;
            } else if (name == QLatin1String("si")) {
                inItem = false;
                // Decoded only when the item is complete, because an escape can be split over
                // several Characters tokens. The character limit therefore counts decoded text.
                decodeXmlEscapes(text);
                if (size() >= limits.maxSharedStrings || !add(text, limits.maxSharedCharacters)) {
                    *reason =
                        QStringLiteral("the shared-strings table holds more than %1 strings or %2 characters")
                            .arg(limits.maxSharedStrings)
                            .arg(limits.maxSharedCharacters);
                    return false;
                }
            }
        }
    }
    m_arena.shrink_to_fit();
    m_starts.shrink_to_fit();
    return true;
}

bool XlsxSharedStrings::at(qsizetype index, QString* out) const {
    if (index < 0 || index >= size())
        return false;
    const qint64 start = m_starts[size_t(index)];
    *out = QString(reinterpret_cast<const QChar*>(m_arena.data() + start),
                   qsizetype(m_starts[size_t(index) + 1] - start));
    return true;
}

void decodeXmlEscapes(QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is seven characters long, so i + 6 must still lie inside the text. In
        // "_x005F_x000D_" the first seven become an underscore and the scan goes on at index 7, so
        // the rest is copied unchanged and "_x000D_" comes out.
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    text = out;
}
