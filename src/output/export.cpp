/*
 * Runs the exports of data sets and picks the writer by the file name's extension. ExportDataSet()
 * asks for a name and passes workbooks to ExportToExcel(), .SQL to the script writer and the rest
 * to the text and table exports, which feed a stream from createExportStream(). A stream takes
 * rows through addRows() and completes the file in finish(). ExportToExcel() drives the workbook
 * writer itself, because it puts several data sets into one file.
 */
#include "output/export.h"

#include "common/blockwriter.h"
#include "common/interaction.h"
#include "common/msg.h"
#include "common/textfile.h"
#include "common/writecheck.h"
#include "engine/engineerror.h"
#include "engine/filetable.h"
#include "engine/query.h"
#include "engine/temporal.h"
#include "output/exportbook.h"
#include "output/exportfile.h"
#include "output/exportprogress.h"
#include "output/exportstream.h"
#include "output/filereplace.h"
#include "output/numbertext.h"
#include "output/textappend.h"
#include "output/workbook.h"
#include "schema/datascript.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

namespace {

// Appends the records of one or more queries to a dBase or Paradox table. The table is created at
// the first addRows(), since only then are the fields known; later queries must have the same
// fields, as their definitions are not looked at again. A query without records still creates the
// table.
class TableExportStream : public ExportStream {
public:
    explicit TableExportStream(const QString& fileName) : m_fileName(fileName) {}

    void addRows(const Query& q) override {
        if (!m_table) {
            std::vector<FieldDef> defs;
            for (int c = 0; c < q.fieldCount(); ++c)
                defs.push_back(q.field(c)->def());
            m_table.emplace(m_fileName, defs);
        }
        m_table->append(q.store());
    }
    void finish() override {
        // Without a single addRows() there are no field definitions to build a table from.
        if (!m_table)
            throw AppError(QStringLiteral("%1: no rows were given").arg(m_fileName));
        m_table->commit();
    }

private:
    QString m_fileName;
    std::optional<FileTableAppender> m_table;
};

} // namespace

// One object for the whole process: a change applies to the exports started after it, as the limit
// is read once when an export begins.
WorkbookLimits& workbookLimits() {
    static WorkbookLimits limits;
    return limits;
}

QString ExportToExcel(const std::vector<Query*>& dataSets, const QStringList& sheetNames,
                      const QString& fileName, ExportProgress* progress) {
    QString name = fileName;
    if (name.isEmpty())
        name = Tqexportfm::instance().AskExportFileName(QString(), 1, false); // "to XLS" means XLS
    // Set by workbookFormatOf() and read only after that returned true.
    WorkbookWriter::Format format;
    // A workbook under a .DBF or .TXT name would only mislead whoever opens it.
    if (name.isEmpty() || !workbookFormatOf(exportExtension(name), format)) {
        ui().information(QCoreApplication::translate("Output", "Adjon meg egy érvényes fájlnevet"));
        return {};
    }
    // Tested before the queries run, so an unwritable target is reported without waiting for the
    // data.
    if (const QString why = writeProblem(name); !why.isEmpty())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(name), why));
    // The writer works on the temporary path; the file under the chosen name is replaced only by
    // commit() below. An early return or an exception before that skips the replacement.
    FileReplacement target(name);
    auto book = createWorkbookWriter(format, target.tempPath(), name);
    // A setting of 0 or 1 gives way to the format's own limit: the header takes one row, so a
    // sheet needs at least two to hold a record.
    const qint64 maxRows = workbookLimits().maxRows > 1 ? workbookLimits().maxRows : book->maxRows();
    // Shared by the data sets of the workbook, so that two queries of the same name get different
    // sheet names.
    QStringList taken;
    for (size_t i = 0; i < dataSets.size(); ++i) {
        Query& q = *dataSets[i];
        // Data sets beyond the end of sheetNames go by their query's name.
        const QString wanted = qsizetype(i) < sheetNames.size() ? sheetNames[qsizetype(i)] : q.name();
        DataSetSheets sheets(*book, validSheetName(wanted, taken, sheetSuffixRoom), maxRows, taken);
        try {
            if (!q.active())
                q.open();
            ExportPump pump(progress, q.recordCount());
            sheets.addRows(q, &pump);
        } catch (const std::exception& e) {
            const auto* app = dynamic_cast<const AppError*>(&e);
            const QString why = app ? app->message() : QString::fromLocal8Bit(e.what());
            // A workbook without this data set is no export of it: the old file stays.
            ui().error(
                q.name() +
                QCoreApplication::translate("Output", ": a lekérdezés nem nyitható (can not open query)") +
                QLatin1Char('\n') + why);
            return {};
        }
    }
    book->addSheet(validSheetName(QString::fromLatin1(spareSheetName), taken));
    book->save();
    // The writer is destroyed before the commit, so it no longer exists when the temporary file
    // takes its final place.
    book.reset();
    target.commit();
    if (ShowMsgDialog(QCoreApplication::translate("Output", "A fájl: ") + name +
                          QCoreApplication::translate("Output", "elkészült: ") + QLatin1Char('\r') +
                          QCoreApplication::translate("Output", "Kívánja megnyitni?"),
                      0) == 0)
        OpenInExcel(name);
    return name;
}

// Tries soffice first, then xdg-open; a program that is found but does not start counts as
// missing. The process is detached, so nothing here waits for it or learns how it ended.
void OpenInExcel(const QString& fileName) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty() && QProcess::startDetached(soffice, {QStringLiteral("-n"), fileName}))
        return;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty() && QProcess::startDetached(opener, {fileName}))
        return;
    ui().error(QStringLiteral("Excel not found"));
}

// The data set must already be open, as nothing here opens it. The extension in fileName picks the
// format, not this function.
void writeTextExport(const QString& fileName, Query& dataSet, ExportProgress* progress) {
    const auto out = createExportStream(fileName, QString(), progress);
    out->addRows(dataSet);
    out->finish();
}

// Takes no progress because the table stream reports none; the data set must already be open here
// too.
void writeTableExport(const QString& fileName, Query& dataSet) {
    const auto out = createExportStream(fileName, QString(), nullptr);
    out->addRows(dataSet);
    out->finish();
}

// Checks the extension first and the target second, and only then creates a stream, so a wrong
// name fails before anything is written. The sheet name matters only to workbooks, and a table
// stream ignores progress.
std::unique_ptr<ExportStream> createExportStream(const QString& fileName, const QString& sheetName,
                                                 ExportProgress* progress) {
    const QString ext = exportExtension(fileName);
    WorkbookWriter::Format format;
    const bool book = workbookFormatOf(ext, format);
    if (!book && ext != QLatin1String(".TXT") && ext != QLatin1String(".DBF") && ext != QLatin1String(".DB"))
        throw AppError(
            QStringLiteral("%1: the extension decides the format: .xlsx, .xlsm, .xls, .dbf, .db or .txt")
                .arg(QDir::toNativeSeparators(fileName)));
    if (const QString why = writeProblem(fileName); !why.isEmpty())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(fileName), why));
    if (book)
        return exportdetail::workbookStream(fileName, sheetName, progress);
    if (ext == QLatin1String(".TXT"))
        return exportdetail::textStream(fileName, progress);
    return std::make_unique<TableExportStream>(fileName);
}

// This text is kept by hand beside the writers, so a change to how one of them writes nulls, times
// or escapes has to be repeated here.
QString exportRules() {
    return QStringLiteral(
        "XLS, XLSX, XLSM: a header row of the field names, then one row per record; NULL is an empty cell.\n"
        "DBF (dBase III; no Visual FoxPro table, so no null flags): NULL is a blank field, which readers "
        "give back as NULL (a blank text as an empty text); TIMESTAMP is text \"yyyy-mm-dd hh:mm:ss.ffff\", "
        "TIME is text \"hh:mm:ss.ffff\"; memo and blob columns are refused.\n"
        "DB (Paradox): NULL is a blank field; memo and blob columns are refused.\n"
        "TXT: a header line, then fields separated by TAB (TAB, line breaks and \\ inside a value as \\t, "
        "\\n, "
        "\\r, \\\\); NULL is an empty field, as an empty text; binary values in hexadecimal.\n"
        "SQL: INSERT statements; NULL is NULL.");
}

// Opens the data set if needed and checks for records before asking for a name, so the dialog does
// not appear when there is nothing to save. The name goes on to ExportToExcel() filled in, which
// keeps it from asking again. sqlTableName is used only for .SQL.
QString ExportDataSet(Query& dataSet, const QString& sqlTableName, ExportProgress* progress) {
    if (!dataSet.active())
        dataSet.open();
    if (dataSet.recordCount() == 0) {
        ui().information(QCoreApplication::translate("Output", "Nincs adat, amit tárolni lehetne."));
        return {};
    }
    const QString name = Tqexportfm::instance().AskExportFileName(QString(), 1);
    if (name.isEmpty())
        return {};
    const QString ext = exportExtension(name);
    WorkbookWriter::Format format;
    if (workbookFormatOf(ext, format))
        return ExportToExcel({&dataSet}, {dataSet.name()}, name, progress);
    if (ext == QLatin1String(".SQL"))
        WriteInsertScript(dataSet, name, sqlTableName, false, false);
    else if (ext == QLatin1String(".TXT"))
        writeTextExport(name, dataSet, progress);
    else
        writeTableExport(name, dataSet);
    return name;
}
