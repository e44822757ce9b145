/*
 * Reads an .xlsx workbook as rows of typed, formatted cells. open() follows the package's
 * relations to the workbook part and lists its sheets; openSheet() loads the shared strings and
 * styles on first need and starts the sheet's token stream; nextRow() then pulls tokens until a
 * row is complete. Within a row, startCell() resets the members that describe the current cell,
 * the text tokens fill them, and finishCell() turns them into a SheetCell. Failures go through
 * fail(), which adds the workbook's path to the reason.
 */
#include "import/xlsxreader.h"

#include <QDir>
#include <charconv>
#include <cmath>
#include <map>

namespace {

// Spreadsheets have at most this many columns (A to XFD).
constexpr int maxColumns = 16384;

// The type is a URI whose beginning differs between the strict and transitional forms of the
// format, so compare only its ending.
struct Relation {
    QString type, target;
};

// The relations of a part by their ids; targets resolved to package paths.
std::map<QString, Relation> readRelations(XlsxPackage& package, const QString& part, QString* reason) {
    std::map<QString, Relation> relations;
    const QString relsPart = relationsPartOf(part);
    QByteArray bytes;
    // A part without relations is no error. The map is also empty when reading fails, so the
    // caller has to look at *reason to tell the two apart.
    if (!package.has(relsPart) || !package.readWhole(relsPart, &bytes, reason))
        return relations;
    QXmlStreamReader xml(bytes);
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // Such a target lies outside the package, so resolving it as a part path would make no
        // sense.
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        relations[a.value(QLatin1String("Id")).toString()] = {
            a.value(QLatin1String("Type")).toString(),
            resolvePartPath(part, a.value(QLatin1String("Target")).toString())};
    }
    return relations;
}

// The attribute of a name in any namespace but none ("r:id" whatever the prefix is).
QStringView namespacedAttribute(const QXmlStreamAttributes& attributes, QLatin1String name) {
    // Needs a reader that processes namespaces, as the one in readWorkbook() does. XmlPartStream
    // turns that off, so its attributes have no namespace URI and would not match.
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name && !a.namespaceUri().isEmpty())
            return a.value();
    return {};
}

// "AB12" -> column 27 (0-based); -1 when it starts with no letter or is past the last column.
int columnOfReference(QStringView reference) {
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        const int letter = c >= u'A' && c <= u'Z' ? c - u'A' : c >= u'a' && c <= u'z' ? c - u'a' : -1;
        if (letter < 0)
            break;
        // Counts in base 26 with A as 1: "AB" is 1, then 1 * 26 + 2 = 28, returned as 27. "XFD"
        // reaches exactly 16384 and passes; "XFE" does not.
        column = column * 26 + letter + 1;
        // Checked at each letter, so a long run of letters ends here before the int can overflow.
        if (column > maxColumns)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// A number as the parts write it ("12", "-1.5E-3"); false for anything else.
bool parseDouble(QStringView text, double* value) {
    text = text.trimmed();
    char buffer[64];
    // Text of 64 characters or more does not fit the buffer and counts as no number.
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Narrowing such a character to char could turn it into a different, valid one.
        if (c > 127)
            return false;
        buffer[i] = char(c);
    }
    const char* end = buffer + text.size();
    // std::from_chars accepts a leading minus but no plus, so the plus is skipped.
    const char* begin = buffer[0] == '+' ? buffer + 1 : buffer;
    const auto result = std::from_chars(begin, end, *value);
    // The whole text must be used up, so "12abc" fails. isfinite() turns away "inf" and "nan",
    // which from_chars would accept.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(*value);
}

// Case matters, and anything else counts as false, a missing attribute included.
bool isTrue(QStringView value) {
    return value == QLatin1String("1") || value == QLatin1String("true");
}

} // namespace

// Gives false in every case, so callers can return its result directly. error may be null.
bool XlsxReader::fail(const QString& reason, QString* error) {
    if (error)
        *error =
            QStringLiteral("Cannot read the workbook %1: %2").arg(QDir::toNativeSeparators(m_path), reason);
    return false;
}

bool XlsxReader::open(const QString& path, QString* error, const XlsxLimits& limits) {
    m_path = path;
    QString reason;
    if (!m_package.open(path, limits, &reason) || !readWorkbook(&reason))
        return fail(reason, error);
    return true;
}

// Goes from the package's relations to the workbook part, then through that part's relations to
// the sheets, strings and styles. *reason must be empty on entry, because readRelations() reports
// failure through it alone.
bool XlsxReader::readWorkbook(QString* reason) {
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // The empty part name asks for the package's own relations. When they name no office document,
    // the usual path set above stays in force.
    for (const auto& [id, relation] : readRelations(m_package, QString(), reason))
        if (relation.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = relation.target;
    if (!reason->isEmpty())
        return false;
    if (!m_package.has(workbookPart)) {
        *reason = QStringLiteral("it holds no workbook part (an .xlsx file has %1)").arg(workbookPart);
        return false;
    }
    QByteArray bytes;
    if (!m_package.readWhole(workbookPart, &bytes, reason))
        return false;
    const std::map<QString, Relation> relations = readRelations(m_package, workbookPart, reason);
    if (!reason->isEmpty())
        return false;
    for (const auto& [id, relation] : relations) {
        if (relation.type.endsWith(QLatin1String("/sharedStrings")))
            m_sharedStringsPart = relation.target;
        else if (relation.type.endsWith(QLatin1String("/styles")))
            m_stylesPart = relation.target;
    }
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            m_date1904 = isTrue(a.value(QLatin1String("date1904")));
        } else if (xml.name() == QLatin1String("sheet")) {
            // The sheet element names its part only by a relation id.
            const auto it = relations.find(namespacedAttribute(a, QLatin1String("id")).toString());
            // Names and parts grow together, so one index serves both lists. A sheet whose
            // relation is missing gets an empty part, which openSheet() refuses, while the other
            // sheets stay readable.
            m_sheetNames << a.value(QLatin1String("name")).toString();
            m_sheetParts << (it == relations.end() ? QString() : it->second.target);
        }
    }
    // Has to be checked after the loop, since atEnd() is also true once the parser has failed.
    if (xml.hasError()) {
        *reason = QStringLiteral("the workbook part is no valid XML (%1)").arg(xml.errorString());
        return false;
    }
    if (m_sheetNames.isEmpty()) {
        *reason = QStringLiteral("the workbook lists no sheets");
        return false;
    }
    return true;
}

bool XlsxReader::loadSharedParts(QString* reason) {
    if (m_sharedLoaded)
        return true;
    // Both parts are optional: one that is not named or not in the package is skipped. The styles
    // are then parsed from empty bytes.
    if (!m_sharedStringsPart.isEmpty() && m_package.has(m_sharedStringsPart) &&
        !m_shared.load(m_package, m_sharedStringsPart, reason))
        return false;
    QByteArray styles;
    if (!m_stylesPart.isEmpty() && m_package.has(m_stylesPart) &&
        !m_package.readWhole(m_stylesPart, &styles, reason))
        return false;
    if (!m_styles.parse(styles, reason))
        return false;
    // Set only when both loads succeeded, so after a failure the next openSheet() tries again.
    m_sharedLoaded = true;
    return true;
}

bool XlsxReader::openSheet(int index, QString* error) {
    // The previous sheet is given up before any check, so a failed call leaves no sheet open and
    // nextRow() reports that instead of going on with the old one.
    m_sheetOpen = false;
    m_sheet.close();
    // The index counts from 0, the message from 1.
    if (index < 0 || index >= m_sheetParts.size())
        return fail(
            QStringLiteral("there is no sheet %1 (it has %2)").arg(index + 1).arg(m_sheetParts.size()),
            error);
    QString reason;
    if (!loadSharedParts(&reason))
        return fail(reason, error);
    const QString& part = m_sheetParts[index];
    if (part.isEmpty())
        return fail(QStringLiteral("the sheet \"%1\" has no part of its own").arg(m_sheetNames[index]),
                    error);
    if (!m_sheet.open(m_package, part, &reason))
        return fail(reason, error);
    m_sheetOpen = true;
    m_sheetDone = false;
    // The first row becomes 1 if it carries no number of its own.
    m_row = 0;
    return true;
}

double XlsxReader::progress() const {
    // A finished sheet counts as complete even though the part may go on after the row data, where
    // the stream's own figure would stop short of 1.
    return m_sheetOpen ? (m_sheetDone ? 1.0 : m_sheet.progress()) : 0.0;
}

// Prepares the members that the following tokens fill and finishCell() reads.
void XlsxReader::startCell(const QXmlStreamAttributes& attributes) {
    const QStringView reference = attributes.value(QLatin1String("r"));
    // Only the letters of the reference count. Without a reference m_column stays where
    // finishCell() left it, one past the previous cell, or at 0 at the start of a row.
    if (!reference.isEmpty())
        m_column = columnOfReference(reference);
    const QStringView type = attributes.value(QLatin1String("t"));
    // A missing or unknown type is read as a number.
    m_type = type.isEmpty() || type == QLatin1String("n") ? CellType::Number
             : type == QLatin1String("s")                 ? CellType::Shared
             : type == QLatin1String("inlineStr")         ? CellType::Inline
             : type == QLatin1String("str")               ? CellType::FormulaText
             : type == QLatin1String("b")                 ? CellType::Boolean
             : type == QLatin1String("e")                 ? CellType::Error
             : type == QLatin1String("d")                 ? CellType::IsoDate
                                                          : CellType::Number;
    const QStringView style = attributes.value(QLatin1String("s"));
    // A missing or unreadable style becomes style 0.
    m_style = style.isEmpty() ? 0 : style.toInt();
    m_hasValue = false;
    // Emptied keeping their room: most cells' values fit in what the last one used.
    m_value.resize(0);
    m_text.resize(0);
}

void XlsxReader::numberCell(SheetCell& cell, double value) const {
    const NumberFormat& format = m_styles.formatOfStyle(m_style);
    SerialDateTime parts;
    cell.number = value;
    // A date format alone is not enough: a value that cannot be converted to a date is shown as a
    // number.
    if (format.isDate() && sheetdates::fromSerial(value, m_date1904, &parts)) {
        cell.kind = SheetCell::Kind::Date;
        cell.dateTime = sheetdates::toDateTime(value, m_date1904);
        cell.text = format.formatDate(value, m_date1904);
    } else {
        cell.kind = SheetCell::Kind::Number;
        cell.text = format.formatNumber(value);
    }
}

// Runs at the cell's end tag, when its text is complete. A cell with nothing to show keeps the
// kind Empty and is not stored. False means the row cannot be used.
bool XlsxReader::finishCell(std::vector<SheetCell>* cells, QString* reason) {
    // columnOfReference() found no usable column.
    if (m_column < 0) {
        *reason = QStringLiteral("row %1 has a cell past the last column").arg(m_row);
        return false;
    }
    SheetCell cell;
    double value = 0;
    switch (m_type) {
    case CellType::Number:
        // A cell can carry a style but no value; it is empty, not damaged.
        if (!m_hasValue || m_value.trimmed().isEmpty())
            break;
        if (!parseDouble(m_value, &value)) {
            *reason = QStringLiteral("the cell in row %1, column %2 holds no number (\"%3\")")
                          .arg(m_row)
                          .arg(m_column + 1)
                          .arg(m_value.left(40));
            return false;
        }
        numberCell(cell, value);
        break;
    case CellType::Shared: {
        bool ok = false;
        const qsizetype index = QStringView(m_value).trimmed().toLongLong(&ok);
        // The cell holds only an index into the shared table. One that leads nowhere fails the
        // row, so the loss does not pass for an empty cell.
        if (!ok || !m_shared.at(index, &cell.text)) {
            *reason =
                QStringLiteral("the cell in row %1, column %2 points at a shared string that is not there")
                    .arg(m_row)
                    .arg(m_column + 1);
            return false;
        }
        cell.kind = SheetCell::Kind::Text;
        break;
    }
    case CellType::Inline:
        // Decoded only now because the text can arrive in several tokens, and an escape may be
        // split between two of them. Unlike a formula's empty text, an empty inline text still
        // makes a text cell.
        decodeXmlEscapes(m_text);
        cell.kind = SheetCell::Kind::Text;
        cell.text = m_text;
        break;
    case CellType::FormulaText:
        if (m_value.isEmpty())
            break; // a formula whose result is an empty text shows nothing
        decodeXmlEscapes(m_value);
        cell.kind = SheetCell::Kind::Text;
        cell.text = m_value;
        break;
    case CellType::Boolean:
        if (!m_hasValue)
            break;
        cell.kind = SheetCell::Kind::Boolean;
        cell.number = isTrue(QStringView(m_value).trimmed()) ? 1 : 0;
        cell.text = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    case CellType::Error:
        cell.kind = SheetCell::Kind::Error;
        cell.text = m_value.trimmed();
        break;
    case CellType::IsoDate: {
        const QDateTime at = QDateTime::fromString(m_value.trimmed(), Qt::ISODateWithMs);
        // A missing or unreadable date leaves the cell empty without failing the row.
        if (!m_hasValue || !at.isValid())
            break;
        const double serial = sheetdates::toSerial(at, m_date1904);
        numberCell(cell, serial);
        // numberCell() makes a date only if the style has a date format. Otherwise the cell
        // becomes a date here, shown as "2024-03-05" at midnight and as "2024-03-05 14:30:00" at
        // other times.
        if (cell.kind != SheetCell::Kind::Date) {
            cell.kind = SheetCell::Kind::Date;
            cell.text =
                at.toString(at.time().msecsSinceStartOfDay() == 0 ? QStringLiteral("yyyy-MM-dd")
                                                                  : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        }
        // Keeps the date and clock time as written but labels them UTC, whatever time zone the
        // text was parsed in.
        cell.dateTime = QDateTime(at.date(), at.time(), Qt::UTC);
        break;
    }
    }
    // The vector grows only for cells with content, so blank cells at the end of a row do not
    // lengthen it. A cell in column C (index 2) makes it three long. If a column comes twice, the
    // later cell wins.
    if (cell.kind != SheetCell::Kind::Empty) {
        if (size_t(m_column) >= cells->size())
            cells->resize(size_t(m_column) + 1);
        (*cells)[size_t(m_column)] = std::move(cell);
    }
    // The place of the next cell if that one has no reference.
    ++m_column;
    return true;
}

// Gives the next row that has content. False means either the end or a failure, and a non-empty
// *error tells which. Look at it on the first false: a later call clears it and then answers as at
// a normal end.
bool XlsxReader::nextRow(int* rowNumber, std::vector<SheetCell>* cells, QString* error) {
    cells->clear();
    if (error)
        error->clear();
    if (!m_sheetOpen)
        return fail(QStringLiteral("no sheet is open"), error);
    QString reason;
    while (!m_sheetDone) {
        const QXmlStreamReader::TokenType token = m_sheet.next();
        if (token == QXmlStreamReader::Invalid) {
            m_sheetDone = true;
            return fail(m_sheet.reason(), error);
        }
        if (token == QXmlStreamReader::EndDocument)
            break;
        QXmlStreamReader& xml = m_sheet.xml();
        // A value may come in several pieces, so they are appended. Outside the collected elements
        // the text, such as the white space between tags, is dropped.
        if (token == QXmlStreamReader::Characters) {
            if (m_collect == Collect::Value)
                m_value += xml.text();
            else if (m_collect == Collect::Text)
                m_text += xml.text();
            continue;
        }
        const QStringView name = m_sheet.localName();
        if (token == QXmlStreamReader::StartElement) {
            if (name == QLatin1String("c")) {
                startCell(xml.attributes());
            } else if (name == QLatin1String("v")) {
                m_collect = Collect::Value;
                m_hasValue = true;
            } else if (name == QLatin1String("t")) {
                // Text counts only inside an inline string and outside its phonetic runs;
                // otherwise the reading aid would be added to the cell's text. Several formatted
                // runs join into one text.
                m_collect = m_inInline && m_phonetic == 0 ? Collect::Text : Collect::None;
            } else if (name == QLatin1String("is")) {
                m_inInline = true;
            } else if (name == QLatin1String("rPh")) {
                ++m_phonetic;
            } else if (name == QLatin1String("row")) {
                bool ok = false;
                const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                // A row without a usable number follows the one before it: after row 7 comes 8.
                m_row = ok && number > 0 ? number : m_row + 1;
                m_column = 0;
                cells->clear();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("v") || name == QLatin1String("t")) {
                m_collect = Collect::None;
            } else if (name == QLatin1String("is")) {
                m_inInline = false;
            } else if (name == QLatin1String("rPh")) {
                --m_phonetic;
            } else if (name == QLatin1String("c")) {
                if (!finishCell(cells, &reason)) {
                    m_sheetDone = true;
                    cells->clear();
                    return fail(reason, error);
                }
            } else if (name == QLatin1String("row")) {
                // Rows without content are passed over, so the row numbers given out can jump.
                // After a return the parser stands just behind the row, where the next call goes
                // on.
                if (!cells->empty()) {
                    *rowNumber = m_row;
                    return true;
                }
            } else if (name == QLatin1String("sheetData")) {
                // Whatever follows the row data in the part is not parsed.
                m_sheetDone = true;
            }
        }
    }
    m_sheetDone = true;
    // Frees the part at once but leaves m_sheetOpen set, so progress() stays at 1 and further
    // calls answer false without an error.
    m_sheet.close();
    return false;
}
