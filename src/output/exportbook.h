#pragma once

#include "output/workbook.h"

#include <QStringList>

class ExportPump;
class Query;

// One data set's sheets of a workbook export, filled block of rows by block of rows: the first
// block adds the sheet and its header; when a sheet's rows run out, the rows go on in sheets
// named baseName_1, baseName_2 ...
class DataSetSheets {
public:
    DataSetSheets(WorkbookWriter& book, const QString& baseName, qint64 maxRows, QStringList& taken);
    void addRows(const Query& q, ExportPump* pump);

private:
    void writeHeader(const Query& q);

    WorkbookWriter& m_book;
    QString m_baseName;
    qint64 m_maxRows;
    QStringList& m_taken;
    bool m_started = false;
    qint64 m_sheetRow = 1;
    int m_overflow = 0;
    qint64 m_done = 0;
    std::vector<SheetCell> m_cells;
};

// The sheet a new workbook brings that the export does not fill: new workbooks of the
// spreadsheet program keep one empty sheet behind the data.
extern const char* const spareSheetName;
