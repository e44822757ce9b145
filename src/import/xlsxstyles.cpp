/*
 * Turns the styles XML into a table from cell style index to number format. parse() gathers the
 * custom formats and the format id of each cell style in one pass, then resolves the ids to
 * pointers; formatOfStyle() only looks up that table and falls back to built-in format 0 for an
 * index outside it.
 */
#include "import/xlsxstyles.h"

#include <QXmlStreamReader>

bool XlsxStyles::parse(const QByteArray& xml, QString* reason) {
    m_custom.clear();
    m_styles.clear();
    if (xml.isEmpty())
        return true;
    QXmlStreamReader reader(xml);
    std::vector<int> styleFormats;
    int depthInCellXfs = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (name == QLatin1String("numFmt")) {
                bool ok = false;
                const int id = attributes.value(QLatin1String("numFmtId")).toInt(&ok);
                if (ok)
                    m_custom[id] = NumberFormat::parse(attributes.value(QLatin1String("formatCode")));
            } else if (name == QLatin1String("cellXfs")) {
                ++depthInCellXfs;
            } else if (name == QLatin1String("xf") && depthInCellXfs > 0) {
                // Only the cell formats count: the xf of cellStyleXfs are the named styles.
                styleFormats.push_back(attributes.value(QLatin1String("numFmtId")).toInt());
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs")) {
            --depthInCellXfs;
        }
    }
    if (reader.hasError()) {
        *reason = QStringLiteral("the styles part is no valid XML (%1)").arg(reader.errorString());
        return false;
    }
    m_styles.reserve(styleFormats.size());
    // Resolved after the whole part is read, so a numFmt counts wherever it stands, and a custom
    // format wins over a built-in one with the same id. The pointers refer to nodes of m_custom,
    // which must stay unchanged as long as m_styles is in use.
    for (const int id : styleFormats) {
        const auto it = m_custom.find(id);
        m_styles.push_back(it != m_custom.end() ? &it->second : &NumberFormat::builtin(id));
    }
    return true;
}

const NumberFormat& XlsxStyles::formatOfStyle(int style) const {
    return style >= 0 && size_t(style) < m_styles.size() ? *m_styles[size_t(style)]
                                                         : NumberFormat::builtin(0);
}
