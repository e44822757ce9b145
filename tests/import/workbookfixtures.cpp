/*
 * Creates workbook files on disk while the tests run, each by a different route: libzip for bare
 * archives, the program's own writer for .xls, libgsf for an OLE2 container, and LibreOffice for
 * formulas. The functions share no state and write where the caller says. The zip and OLE2 helpers
 * check themselves with fatal gtest assertions, which leave only the helper, so the calling test
 * runs on after a failure. The LibreOffice one returns an empty path and a reason instead, leaving
 * the decision to the test.
 */
#include "workbookfixtures.h"

#include "output/workbook.h"

#include <QFile>
#include <QProcess>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>
#include <zip.h>

// An archive already at the path is discarded by ZIP_TRUNCATE, so the result holds just the given
// parts.
void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& parts) {
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : parts) {
        // With the last argument 0 libzip neither copies nor frees the bytes, so parts has to stay
        // alive and unchanged until zip_close has read them.
        zip_source_t* source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // ZIP_FL_OVERWRITE lets a name that occurs twice replace its earlier entry, so the last
        // bytes win. Once added, the source belongs to the archive and must not be freed here.
        ASSERT_GE(zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE), 0);
    }
    // Until now the parts were only queued; the archive is compressed and written in this call, so
    // disk errors show up here.
    ASSERT_EQ(zip_close(zip), 0);
}

void writeSampleXls(const QString& path) {
    auto writer = createWorkbookWriter(WorkbookWriter::Format::Xls, path);
    writer->addSheet(QStringLiteral("Lista"));
    // The same five cells serve both rows. For the second row cells 1 to 4 get only a new kind and
    // number, so anything setText stored for the header stays in them.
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
    // Dates are day counts: 45292 is 2024-01-01, and 59 days later is 29 February.
    cells[3].number = 45351; // 2024-02-29
    cells[4].kind = SheetCell::Kind::DateTime;
    // The time is a fraction of a day: 49510 seconds / 86400.0 is about 0.573. The divisor has to
    // be floating point, as whole-number division would give 0 and so midnight.
    cells[4].number = 45322 + (13 * 3600 + 45 * 60 + 10) / 86400.0; // 2024-01-31 13:45:10
    writer->writeRow(1, cells);
    // No row is written to this sheet, so a reader meets the end of the rows at once.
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
        // The other 60 bytes are zero. Both streams get this same filler, so the file resembles an
        // encrypted workbook only in its container and stream names.
        const char bytes[64] = {4, 0, 4, 0};
        gsf_output_write(stream, sizeof bytes, reinterpret_cast<const guint8*>(bytes));
        // Each stream is closed before the next one is begun and before the container, which needs
        // their final sizes for its directory.
        gsf_output_close(stream);
        g_object_unref(stream);
    }
    // Closing completes the OLE2 structure on disk, so it has to come before the references to the
    // container and the sink are dropped.
    gsf_output_close(GSF_OUTPUT(container));
    g_object_unref(container);
    g_object_unref(sink);
}

namespace {
// The formula cells carry no stored value, so LibreOffice has to calculate them. With C2 = 10 and
// C3 = 2.5, Dupla gives 20 and 5.25, Nagy gives true and false, and the last row, a lone formula,
// gives the sum 12.5. Styles ce1 and ce2 mark the two results under Nap as a date and a date-time;
// without them they could pass for plain numbers.
const char* const kFormulaBook = R"FODS(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="N2"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>
  <number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text>
  <number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
 <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
 <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Adat">
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>Kód</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Név</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Ár</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Dupla</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Szöveg</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Nagy</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Hiba</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Nap</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Üres</text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>F1</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>árvíz</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="10"/>
 <table:table-cell table:formula="of:=[.C2]*2"/>
 <table:table-cell table:formula="of:=[.B2]&amp;&quot; tükör&quot;"/>
 <table:table-cell table:formula="of:=[.C2]&gt;5"/>
 <table:table-cell table:formula="of:=1/0"/>
 <table:table-cell table:style-name="ce1" table:formula="of:=DATE(2024;2;29)"/>
 <table:table-cell table:formula="of:=&quot;&quot;"/>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>F2</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>körte</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="2.5"/>
 <table:table-cell table:formula="of:=[.C3]*2+0.25"/>
 <table:table-cell table:formula="of:=UPPER([.B3])"/>
 <table:table-cell table:formula="of:=[.C3]&gt;5"/>
 <table:table-cell table:formula="of:=NA()"/>
 <table:table-cell table:style-name="ce2" table:formula="of:=DATE(2024;1;31)+TIME(13;45;10)"/>
 <table:table-cell table:formula="of:=REPT(&quot;Árvíz &quot;;3)"/>
</table:table-row>
<table:table-row>
 <table:table-cell/><table:table-cell/><table:table-cell/>
 <table:table-cell table:formula="of:=SUM([.C2:.C3])"/>
</table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)FODS";
} // namespace

QString writeFormulaWorkbook(const QString& folder, const QString& format, QString* why) {
    const QString source = folder + QStringLiteral("/keplet.fods");
    QFile f(source);
    if (!f.open(QIODevice::WriteOnly)) {
        *why = f.errorString();
        return {};
    }
    f.write(kFormulaBook);
    // Closing flushes the text, so the other process finds the whole file.
    f.close();
    // A profile of its own: another LibreOffice running on the machine must not take the job.
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                  QStringLiteral("--outdir"), folder, source});
    // Three minutes at most, which leaves time for LibreOffice to build the fresh profile. The
    // wait also fails when soffice cannot be started at all.
    if (!office.waitForFinished(180000) || office.exitCode() != 0) {
        *why =
            QStringLiteral("LibreOffice (soffice) could not convert the workbook: ") + office.errorString();
        return {};
    }
    const QString out = folder + QStringLiteral("/keplet.") + format;
    // An exit code of 0 is not taken as proof that a file was written, so its presence is checked
    // as well.
    if (!QFile::exists(out)) {
        *why = QStringLiteral("LibreOffice wrote no ") + out;
        return {};
    }
    return out;
}
