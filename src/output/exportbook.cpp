/*
 * Lays out query rows on workbook sheets and wraps that as an export stream. DataSetSheets starts
 * its first sheet on the first addRows(), writes a header at the top of each sheet and moves on to
 * a numbered sheet when the row limit is reached. WorkbookExportStream creates the writer on a
 * temporary path, passes rows to one DataSetSheets and, in finish(), saves the book and replaces
 * the target.
 */
#include "output/exportbook.h"

#include "engine/engineerror.h"
#include "engine/query.h"
#include "output/export.h"
#include "output/exportfile.h"
#include "output/exportprogress.h"
#include "output/exportstream.h"
#include "output/filereplace.h"

#include <optional>

const char* const spareSheetName = "Munka2";

namespace {
// The width a fresh sheet gives its columns, in characters.
constexpr double defaultColumnWidth = 8.43;
} // namespace

DataSetSheets::DataSetSheets(WorkbookWriter& book, const QString& baseName, qint64 maxRows,
                             QStringList& taken)
    : m_book(book), m_baseName(baseName), m_maxRows(maxRows), m_taken(taken) {}

// Called for each new sheet, because widths and labels belong to a sheet and do not carry over to
// the next. Fields narrower than the default keep the default width.
void DataSetSheets::writeHeader(const Query& q) {
    std::vector<SheetCell> labels(size_t(q.fieldCount()));
    for (int c = 0; c < q.fieldCount(); ++c) {
        const Field* f = q.field(c);
        if (f->displayWidth() >= defaultColumnWidth)
            m_book.setColumnWidth(c, f->displayWidth());
        labels[size_t(c)].setText(f->displayLabel());
    }
    m_book.writeRow(0, labels);
}

// May be called repeatedly: later rows continue below the earlier ones without a new header. Those
// queries need the same fields as the first, since the column check and the size of m_cells are
// settled only once. pump may be null.
void DataSetSheets::addRows(const Query& q, ExportPump* pump) {
    if (!m_started) {
        if (q.fieldCount() > m_book.maxColumns())
            throw AppError(
                QStringLiteral(
                    "The result has %1 fields; a sheet of this file type holds at most %2 columns.")
                    .arg(q.fieldCount())
                    .arg(m_book.maxColumns()));
        m_book.addSheet(m_baseName);
        m_taken << m_baseName;
        writeHeader(q);
        m_cells.resize(size_t(q.fieldCount()));
        m_started = true;
    }
    const qsizetype rows = q.recordCount();
    for (qsizetype r = 0; r < rows; ++r) {
        // The same cells serve for row after row, so fillSheetCell() has to replace whatever the
        // previous record left in them.
        for (int c = 0; c < q.fieldCount(); ++c)
            fillSheetCell(m_cells[size_t(c)], *q.field(c), r);
        m_book.writeRow(m_sheetRow, m_cells);
        ++m_sheetRow;
        // m_maxRows includes the header. With a limit of 3, a continuation sheet has the header in
        // row 0 and records in rows 1 and 2; m_sheetRow is then 3, and the following record goes
        // to row 1 of a new sheet.
        if (m_sheetRow >= m_maxRows) {
            ++m_overflow;
            const QString name =
                validSheetName(m_baseName + QLatin1Char('_') + QString::number(m_overflow), m_taken);
            m_book.addSheet(name);
            m_taken << name;
            writeHeader(q);
            m_sheetRow = 1;
        }
        if (pump)
            pump->row(++m_done);
    }
}

namespace {

class WorkbookExportStream : public ExportStream {
public:
    WorkbookExportStream(const QString& fileName, const QString& sheetName, ExportProgress* progress)
        : m_target(fileName), m_progress(progress) {
        WorkbookWriter::Format format;
        if (!workbookFormatOf(exportExtension(fileName), format))
            throw AppError(QStringLiteral("%1 is no workbook name (.xls, .xlsx, .xlsm)").arg(fileName));
        m_book = createWorkbookWriter(format, m_target.tempPath(), fileName);
        const qint64 maxRows = workbookLimits().maxRows > 1 ? workbookLimits().maxRows : m_book->maxRows();
        m_sheets.emplace(*m_book, validSheetName(sheetName, m_taken, sheetSuffixRoom), maxRows, m_taken);
    }

    void addRows(const Query& q) override {
        if (!m_pump)
            m_pump.emplace(m_progress, q.recordCount());
        m_sheets->addRows(q, &*m_pump);
    }

    void finish() override {
        // The spare sheet comes last and gets another name if a data sheet already has this one.
        // If addRows() was never called, it is the only sheet.
        m_book->addSheet(validSheetName(QString::fromLatin1(spareSheetName), m_taken));
        m_book->save();
        // m_sheets still refers to the destroyed book from here on, so addRows() must not be
        // called after finish().
        m_book.reset();
        m_pump.reset();
        m_target.commit();
    }

private:
    // Declared first and so destroyed last, after the writer that uses its temporary path;
    // m_sheets likewise goes before the book it refers to.
    FileReplacement m_target;
    ExportProgress* m_progress;
    std::unique_ptr<WorkbookWriter> m_book;
    QStringList m_taken;
    std::optional<DataSetSheets> m_sheets;
    std::optional<ExportPump> m_pump;
};

} // namespace

std::unique_ptr<ExportStream> exportdetail::workbookStream(const QString& fileName, const QString& sheetName,
                                                           ExportProgress* progress) {
    return std::make_unique<WorkbookExportStream>(fileName, sheetName, progress);
}
