#include "workbookreader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <freexl.h>
#include <gtest/gtest.h>
#include <zip.h>

int ReadSheet::rowCount() const {
    int last = -1;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        last = std::max(last, it.key().first);
    return last + 1;
}

const ReadCell* ReadSheet::at(int row, int column) const {
    const auto it = cells.find({row, column});
    return it == cells.end() ? nullptr : &it.value();
}

QStringList ReadWorkbook::sheetNames() const {
    QStringList out;
    for (const auto& s : sheets)
        out << s.name;
    return out;
}

namespace {
QByteArray zipEntry(zip_t* zip, const QString& name) {
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    if (zip_stat(zip, n.constData(), 0, &st) != 0)
        return {};
    zip_file_t* f = zip_fopen(zip, n.constData(), 0);
    if (!f)
        return {};
    QByteArray data(qsizetype(st.size), '\0');
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    return data;
}

// "AB12" -> (11, 27): 0-based row and column.
std::pair<int, int> cellRef(const QString& ref) {
    int col = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, col - 1};
}

QString runText(QXmlStreamReader& xml, const QString& end) {
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}
} // namespace

ReadWorkbook readXlsx(const QString& path) {
    ReadWorkbook book;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr) << "not a zip: " << path.toStdString();
    if (!zip)
        return book;
    {
        QXmlStreamReader xml(zipEntry(zip, QStringLiteral("[Content_Types].xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Override") &&
                xml.attributes().value(QLatin1String("PartName")) == QLatin1String("/xl/workbook.xml"))
                book.contentType = xml.attributes().value(QLatin1String("ContentType")).toString();
        }
    }
    QStringList shared;
    {
        QXmlStreamReader xml(zipEntry(zip, QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared << runText(xml, QStringLiteral("si"));
        }
    }
    // Which styles are date formats: the number format ids of the cell formats.
    std::vector<bool> dateStyle;
    {
        QXmlStreamReader xml(zipEntry(zip, QStringLiteral("xl/styles.xml")));
        QMap<int, QString> formats;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
                formats[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                    xml.attributes().value(QLatin1String("formatCode")).toString();
            if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
                const QString code = formats.value(xml.attributes().value(QLatin1String("numFmtId")).toInt());
                dateStyle.push_back(code.contains(QLatin1Char('y')) || code.contains(QLatin1Char('h')));
            }
        }
    }
    std::vector<QString> sheetFiles;
    {
        QXmlStreamReader xml(zipEntry(zip, QStringLiteral("xl/workbook.xml")));
        int n = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                ReadSheet s;
                s.name = xml.attributes().value(QLatin1String("name")).toString();
                book.sheets.push_back(s);
                sheetFiles.push_back(QStringLiteral("xl/worksheets/sheet%1.xml").arg(++n));
            }
        }
    }
    for (size_t i = 0; i < book.sheets.size(); ++i) {
        QXmlStreamReader xml(zipEntry(zip, sheetFiles[i]));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!(xml.isStartElement() && xml.name() == QLatin1String("c")))
                continue;
            const auto attrs = xml.attributes();
            const auto pos = cellRef(attrs.value(QLatin1String("r")).toString());
            const QString type = attrs.value(QLatin1String("t")).toString();
            const int style = attrs.value(QLatin1String("s")).toInt();
            ReadCell cell;
            QString v;
            QString inlineText;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                    v = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                    inlineText = runText(xml, QStringLiteral("is"));
                else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
            }
            if (type == QLatin1String("s")) {
                cell.text = shared.value(v.toInt());
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                cell.text = type == QLatin1String("str") ? v : inlineText;
            } else if (type == QLatin1String("b")) {
                cell.kind = ReadCell::Kind::Boolean;
                cell.number = v.toDouble();
            } else {
                cell.kind = size_t(style) < dateStyle.size() && dateStyle[size_t(style)]
                                ? ReadCell::Kind::Date
                                : ReadCell::Kind::Number;
                cell.number = v.toDouble();
            }
            book.sheets[i].cells[pos] = cell;
        }
    }
    zip_discard(zip);
    return book;
}

ReadWorkbook readXls(const QString& path) {
    ReadWorkbook book;
    const void* handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    EXPECT_EQ(rc, FREEXL_OK) << "FreeXL cannot open " << path.toStdString();
    if (rc != FREEXL_OK)
        return book;
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short i = 0; i < count; ++i) {
        ReadSheet s;
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, i, &name);
        s.name = QString::fromUtf8(name);
        freexl_select_active_worksheet(handle, i);
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(handle, &rows, &cols);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL)
                    continue;
                ReadCell cell;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = ReadCell::Kind::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = ReadCell::Kind::Number;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.kind = ReadCell::Kind::Date;
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                }
                s.cells[{int(r), int(c)}] = cell;
            }
        book.sheets.push_back(s);
    }
    freexl_close(handle);
    return book;
}
