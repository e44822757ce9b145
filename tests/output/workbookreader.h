#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

// Test-side readers of written workbooks: every sheet with its cells as the file holds them.
struct ReadCell {
    enum class Kind { Text, Number, Boolean, Date };
    Kind kind = Kind::Text;
    QString text; // texts; dates as the reader gives them
    double number = 0;
};

struct ReadSheet {
    QString name;
    QMap<std::pair<int, int>, ReadCell> cells; // (row, column), both from 0
    int rowCount() const;                      // 1 + the last row that has a cell; 0 when none
    const ReadCell* at(int row, int column) const;
};

struct ReadWorkbook {
    std::vector<ReadSheet> sheets;
    QString contentType; // XLSX: the workbook part's content type
    QStringList sheetNames() const;
};

// XLSX/XLSM through libzip and Qt's XML reader; XLS through FreeXL. Failures end the test.
ReadWorkbook readXlsx(const QString& path);
ReadWorkbook readXls(const QString& path);
