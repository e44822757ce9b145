#pragma once

#include "import/sheetreader.h"

// A legacy .xls workbook (BIFF) through FreeXL, which reads the whole file when it opens it
// (such workbooks hold at most 65,536 rows of 256 columns).
class XlsReader : public SheetReader {
public:
    XlsReader() = default;
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;
    ~XlsReader() override;

    // False with an error naming the file when FreeXL cannot read it.
    bool open(const QString& path, QString* error);

    QStringList sheetNames() const override { return m_sheetNames; }
    bool openSheet(int index, QString* error) override;
    bool nextRow(int* rowNumber, std::vector<SheetCell>* cells, QString* error) override;
    double progress() const override;

private:
    bool fail(const QString& reason, QString* error) const;

    QString m_path;
    const void* m_handle = nullptr;
    QStringList m_sheetNames;
    bool m_date1904 = false;
    bool m_sheetOpen = false;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
    unsigned int m_nextRow = 0;
};

// What a FreeXL error code means, in words.
QString freexlErrorText(int code);
