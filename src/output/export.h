#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Query;

// Progress of a long export. The export also lets the window repaint now and then, but takes no
// user input meanwhile: nothing may close or replace the data set being written.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void start(qint64 total) = 0; // rows to write
    virtual void advance(qint64 done) = 0;
    virtual void finish() = 0;
};

// Settings of the workbook export that tests change.
struct WorkbookLimits {
    // Rows a sheet holds, header included, when not 0; otherwise the file format's own limit
    // (1,048,576 for XLSX and XLSM, 65,536 for XLS).
    qint64 maxRows = 0;
};
WorkbookLimits& workbookLimits();

// Writes the data set to a file the user picks in the export dialog; the file name's extension
// decides the writer (the dialog's filter when the name has none of its own): .XLS, .XLSX, .XLSM
// a workbook (ExportToExcel), .SQL a data script, .TXT a text file (TAB-separated with a header
// line), .DBF and .DB a table. The written file name, or empty when there was no data or nothing
// was chosen. Every writer replaces an existing file only once the new one is complete; NULL
// stays NULL wherever the format has a form for it (exportRules() says what each one writes).
QString ExportDataSet(Query& dataSet, const QString& sqlTableName, ExportProgress* progress);

// Writes each data set to its own sheet (more sheets, named name_1, name_2 ..., when a sheet's
// rows run out) of a workbook: fileName, or the one the user picks when it is empty. Asks
// whether to open the finished workbook. The file name, or empty when none was chosen or a data
// set failed (then no file is replaced).
QString ExportToExcel(const std::vector<Query*>& dataSets, const QStringList& sheetNames,
                      const QString& fileName, ExportProgress* progress);

// Shows the file in the desktop's spreadsheet program: LibreOffice as a new untitled document
// made from it when installed, else whatever the desktop opens it with; the error "Excel not
// found" when there is neither.
void OpenInExcel(const QString& fileName);

// The text export of an open data set (see exportRules()).
void writeTextExport(const QString& fileName, Query& dataSet, ExportProgress* progress);
// The table export: a dBase or Paradox table (by extension) with the data set's fields, nulls as
// blank fields (see writeFileTable for the types).
void writeTableExport(const QString& fileName, Query& dataSet);
