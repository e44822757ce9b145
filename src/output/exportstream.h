#pragma once

#include <QString>
#include <memory>

class ExportProgress;
class Query;

// An export written in blocks of rows: the whole of an opened data set in one block, or each
// chunk of a result read in chunks (Query::openChunked), so that the result is never held whole.
// The first block's fields make the file's columns. finish() completes the file and puts it in
// place of the target; an export given up on (destroyed unfinished) leaves the target as it was.
class ExportStream {
public:
    virtual ~ExportStream() = default;
    // The rows the query holds now.
    virtual void addRows(const Query& q) = 0;
    virtual void finish() = 0;
};

// The writer of the export extension (".TXT", ".DBF", ".DB", ".XLS", ".XLSX", ".XLSM"; see
// exportExtension); the data script (.SQL) has its own. sheetName names a workbook's sheet.
// Throws AppError for another extension and, before anything is written, when the file cannot be
// written at all (its folder missing or read-only ...).
std::unique_ptr<ExportStream> createExportStream(const QString& fileName, const QString& sheetName,
                                                 ExportProgress* progress);

// The rules of the export, one line per format, as the export dialog and the README give them.
QString exportRules();

namespace exportdetail {
std::unique_ptr<ExportStream> textStream(const QString& fileName, ExportProgress* progress);
std::unique_ptr<ExportStream> workbookStream(const QString& fileName, const QString& sheetName,
                                             ExportProgress* progress);
} // namespace exportdetail
