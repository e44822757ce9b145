// Seeds of the workbook fuzz targets: a workbook a spreadsheet writer makes, package parts with
// what writers rarely write, and an .xls of the program's own writer.
#include "output/workbook.h"
#include "sheetinput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {

// Opening for writing truncates, so a second run replaces the seed. A file that cannot be opened
// is skipped silently.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills six rows with a column for each kind of cell and leaves the second sheet without any.
// libxlsxwriter puts the package on disk only in workbook_close, so the file is complete only
// after this returns.
void writerWorkbook(const QString& path) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Adatok");
    workbook_add_worksheet(book, "Második");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd hh:mm");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00;[Red](#,##0.00)");
    for (int r = 0; r < 6; ++r) {
        worksheet_write_string(sheet, lxw_row_t(r), 0, "Árvíztűrő", nullptr);
        // From r = 1 on the value is negative and takes the format's second section: r = 2 holds
        // -2469, shown in red as (2,469.00).
        worksheet_write_number(sheet, lxw_row_t(r), 1, -1234.5 * r, money);
        lxw_datetime at = {2024, 2, 29, r, 30, 0};
        worksheet_write_datetime(sheet, lxw_row_t(r), 2, &at, day);
        worksheet_write_boolean(sheet, lxw_row_t(r), 3, r % 2, nullptr);
        // libxlsxwriter calculates nothing: it stores the result passed here beside the formula,
        // so r = 3 carries 6.
        worksheet_write_formula_num(sheet, lxw_row_t(r), 4, "=B1*2", nullptr, r * 2.0);
        worksheet_write_formula_str(sheet, lxw_row_t(r), 5, "=A1", nullptr, "x");
    }
    workbook_close(book);
}

// The s attribute is an index into cellXfs: 1 leads to format 164, where 1.75 days shows as 42
// hours. The date base decides what C3 means, serial 60 in the built-in date format 14: 1 March
// 1904 with date1904 set, and the nonexistent 29 February 1900 without it.
QByteArray parts(bool date1904) {
    const QByteArray ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const QByteArray relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Sheet A has no row 2, and its third cell has no reference, so only its order places it after
    // C1. One sheet target is relative to xl/ and the other absolute, so the reader meets both
    // kinds of path.
    const QList<QByteArray> list = {
        "_rels/.rels\n<Relationships><Relationship Id=\"r1\" Type=\"" + relType +
            "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
        "xl/workbook.xml\n<workbook " + ns +
            " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr "
            "date1904=\"" +
            (date1904 ? "1" : "0") +
            "\"/><sheets><sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" "
            "r:id=\"rId2\"/></sheets></workbook>",
        "xl/_rels/workbook.xml.rels\n<Relationships><Relationship Id=\"rId1\" Type=\"" + relType +
            "worksheet\" Target=\"lapok/a.xml\"/><Relationship Id=\"rId2\" Type=\"" + relType +
            "worksheet\" Target=\"/xl/lapok/b.xml\"/><Relationship Id=\"rId3\" Type=\"" + relType +
            "sharedStrings\" Target=\"sst.xml\"/><Relationship Id=\"rId4\" Type=\"" + relType +
            "styles\" Target=\"styles.xml\"/></Relationships>",
        "xl/sst.xml\n<sst " + ns +
            "><si><r><t>rich</t></r><r><t xml:space=\"preserve\"> "
            "run</t></r></si><si><t>A_x000D_B</t><rPh><t>ph</t></rPh></si></sst>",
        "xl/styles.xml\n<styleSheet " + ns +
            "><numFmts><numFmt numFmtId=\"164\" formatCode=\"[h]:mm:ss.00;@\"/><numFmt numFmtId=\"165\" "
            "formatCode=\"#,##0.0%;(0.00E+00);&quot;z&quot;\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf "
            "numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>",
        "xl/lapok/a.xml\n<worksheet " + ns +
            "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c><c "
            "t=\"inlineStr\"><is><t>in</t></is></c></row>"
            "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>1.75</v></c><c r=\"B3\" s=\"2\"><v>-0.5</v></c><c r=\"C3\" "
            "s=\"3\"><v>60</v></c>"
            "<c r=\"D3\" t=\"e\"><v>#N/A</v></c><c r=\"E3\" t=\"b\"><v>1</v></c><c r=\"F3\" "
            "t=\"d\"><v>2024-02-29T06:30:00</v></c>"
            "<c r=\"G3\" t=\"str\"><f>A1</f><v>s</v></c></row></sheetData></worksheet>",
        "xl/lapok/b.xml\n<worksheet " + ns + "><sheetData/></worksheet>",
    };
    // packParts splits at this separator and takes the name up to the first newline, so no part
    // may contain the byte 0x01.
    return list.join(sheetinput::partSeparator);
}

void xlsWorkbook(const QString& path) {
    auto writer = createWorkbookWriter(WorkbookWriter::Format::Xls, path);
    writer->addSheet(QStringLiteral("Lista"));
    std::vector<SheetCell> cells(4);
    for (int r = 0; r < 5; ++r) {
        cells[0].setText(QStringLiteral("Tükörfúrógép %1").arg(r));
        cells[1].kind = SheetCell::Kind::Number;
        cells[1].number = r * 1.25;
        cells[2].kind = SheetCell::Kind::DateTime;
        // Serial 45351 is 29 February 2024 in the 1900 date system and .5 is noon, so the five
        // rows run to 4 March.
        cells[2].number = 45351.5 + r;
        cells[3].kind = SheetCell::Kind::Boolean;
        cells[3].number = r % 2;
        writer->writeRow(r, cells);
    }
    writer->addSheet(QStringLiteral("Üres"));
    writer->save();
}

} // namespace

// What the .xls reading process sends for the workbook and each of its sheets (xlsstreamseed.cpp).
QByteArray xlsChildStream(const QString& path);

// Workbooks are made in the temporary directory and their bytes copied to the corpus, since work
// deletes that directory on return. The parts seeds go in unzipped: they begin with _rels and not
// PK, so the xlsx target packs them itself.
void writeSheetSeeds(const QString& corpus) {
    QTemporaryDir work;
    const QString xlsxDir = corpus + QStringLiteral("/fuzz_xlsx");
    const QString xlsDir = corpus + QStringLiteral("/fuzz_xls");
    QDir().mkpath(xlsxDir);
    QDir().mkpath(xlsDir);
    const QString xlsx = work.filePath(QStringLiteral("writer.xlsx"));
    writerWorkbook(xlsx);
    writeFile(xlsxDir + QStringLiteral("/writer-xlsx"), readFile(xlsx));
    writeFile(xlsxDir + QStringLiteral("/parts-1900"), parts(false));
    writeFile(xlsxDir + QStringLiteral("/parts-1904"), parts(true));
    const QString xls = work.filePath(QStringLiteral("writer.xls"));
    // If the .xls writer throws, the xlsx seeds already written stay, and both seeds that need the
    // .xls are left out.
    try {
        xlsWorkbook(xls);
    } catch (...) {
        return;
    }
    writeFile(xlsDir + QStringLiteral("/writer-xls"), readFile(xls));
    const QString streamDir = corpus + QStringLiteral("/fuzz_xlsstream");
    QDir().mkpath(streamDir);
    writeFile(streamDir + QStringLiteral("/writer-xls-stream"), xlsChildStream(xls));
}
