#include "workbookfixtures.h"

#include "output/workbook.h"

#include <QFile>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>
#include <zip.h>

void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& parts) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

void writeSampleXls(const QString& path) {
    auto writer = createWorkbookWriter(WorkbookWriter::Format::Xls, path);
    writer->addSheet(QStringLiteral("Lista"));
    std::vector<SheetCell> cells(5);
    const char* headers[] = {"Név", "Darab", "Ár", "Nap", "Időpont"};
    for (int c = 0; c < 5; ++c)
        cells[size_t(c)].setText(QString::fromUtf8(headers[c]));
    writer->writeRow(0, cells);
    cells[0].setText(QStringLiteral("Árvíztűrő tükörfúrógép"));
    cells[1].kind = SheetCell::Kind::Number;
    cells[1].number = 42;
    cells[2].kind = SheetCell::Kind::Number;
    cells[2].number = -1234.5;
    cells[3].kind = SheetCell::Kind::Date;
    cells[3].number = 45351; // 2024-02-29
    cells[4].kind = SheetCell::Kind::DateTime;
    cells[4].number = 45322 + (13 * 3600 + 45 * 60 + 10) / 86400.0; // 2024-01-31 13:45:10
    writer->writeRow(1, cells);
    writer->addSheet(QString::fromUtf8("Üres"));
    writer->save();
}

void writeEncryptedLookingFile(const QString& path) {
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    ASSERT_NE(sink, nullptr);
    GsfOutfile* container = gsf_outfile_msole_new(sink);
    for (const char* name : {"EncryptionInfo", "EncryptedPackage"}) {
        GsfOutput* stream = gsf_outfile_new_child(container, name, FALSE);
        const char bytes[64] = {4, 0, 4, 0};
        gsf_output_write(stream, sizeof bytes, reinterpret_cast<const guint8*>(bytes));
        gsf_output_close(stream);
        g_object_unref(stream);
    }
    gsf_output_close(GSF_OUTPUT(container));
    g_object_unref(container);
    g_object_unref(sink);
}
