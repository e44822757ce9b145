/*
 * Reads finished .xlsx and .xls files back into one plain structure, ReadWorkbook, in which tests
 * can look up sheets and cells. readXlsx() goes through XlsxReader and also takes the workbook's
 * content type from the zip package; readXls() goes through FreeXL and leaves that field alone.
 * Both store cells under a zero-based row and column and leave out empty ones. Failures are
 * reported as GoogleTest expectations, so the functions belong inside a running test.
 */
#include "workbookreader.h"

#include "import/xlsxreader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <freexl.h>
#include <gtest/gtest.h>
#include <zip.h>

int ReadSheet::rowCount() const {
    // Starting at -1 makes a sheet without cells 0 rows long. Empty rows in between count: a
    // single cell in row index 4 gives 5.
    int last = -1;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        last = std::max(last, it.key().first);
    return last + 1;
}

// Null means the cell is empty or absent. The pointer leads into the sheet's own map, so it holds
// while the sheet lives and its cells are not changed.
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
// An entry that is absent or cannot be opened gives an empty array.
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

// The workbook part's content type tells an .xlsm from an .xlsx; the worksheet reader has no
// need of it.
QString workbookContentType(const QString& path) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QString type;
    QXmlStreamReader xml(zipEntry(zip, QStringLiteral("[Content_Types].xml")));
    // atEnd() also turns true after a parse error, so an empty or broken entry ends the loop and
    // leaves the type empty.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Override") &&
            xml.attributes().value(QLatin1String("PartName")) == QLatin1String("/xl/workbook.xml"))
            type = xml.attributes().value(QLatin1String("ContentType")).toString();
    }
    // The archive was opened for reading, so it is closed without writing anything back.
    zip_discard(zip);
    return type;
}
} // namespace

// The cells come through the program's own worksheet reader.
ReadWorkbook readXlsx(const QString& path) {
    ReadWorkbook book;
    XlsxReader reader;
    QString error;
    EXPECT_TRUE(reader.open(path, &error)) << error.toStdString();
    if (!error.isEmpty())
        return book;
    book.contentType = workbookContentType(path);
    for (int i = 0; i < reader.sheetNames().size(); ++i) {
        ReadSheet sheet;
        sheet.name = reader.sheetNames()[i];
        EXPECT_TRUE(reader.openSheet(i, &error)) << error.toStdString();
        int row = 0;
        std::vector<SheetCell> cells;
        while (reader.nextRow(&row, &cells, &error)) {
            for (size_t c = 0; c < cells.size(); ++c) {
                const SheetCell& in = cells[c];
                ReadCell cell;
                // Copied for every kind, since booleans and dates carry their value in the number
                // too.
                cell.number = in.number;
                switch (in.kind) {
                case SheetCell::Kind::Empty:
                    // This goes on with the next column of the for loop, so an empty cell gets no
                    // entry in the map.
                    continue;
                case SheetCell::Kind::Text:
                case SheetCell::Kind::Error:
                    cell.text = in.text;
                    break;
                case SheetCell::Kind::Number:
                    cell.kind = ReadCell::Kind::Number;
                    break;
                case SheetCell::Kind::Boolean:
                    cell.kind = ReadCell::Kind::Boolean;
                    break;
                case SheetCell::Kind::Date:
                    cell.kind = ReadCell::Kind::Date;
                    break;
                }
                // The reader counts rows from 1 and the map from 0; columns start at 0 in both.
                sheet.cells[{row - 1, int(c)}] = cell;
            }
        }
        // nextRow() returns false at the end of the sheet and on failure alike; the error text
        // tells them apart.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        book.sheets.push_back(sheet);
    }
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
        // FreeXL takes dimensions and cell values from the active sheet, so it has to be selected
        // before either is asked for.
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
                    // Dates arrive here as text, while readXlsx() delivers them as a number; a
                    // test has to look at the field that fits the format. The text is copied
                    // because FreeXL's own goes away with the handle.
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
