#pragma once

#include "import/sheetreader.h"

#include <QByteArray>
#include <memory>
#include <sys/types.h>

class XlsFdSource;
class XlsStreamDecoder;

// A legacy .xls workbook (BIFF), read by FreeXL in a child process (xlschild.h) that streams the
// cells of the sheet asked for; the program itself never runs FreeXL. Such workbooks hold at most
// 65,536 rows of 256 columns.
class XlsReader : public SheetReader {
public:
    XlsReader();
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;
    ~XlsReader() override;

    // False with an error naming the file when it cannot be read.
    bool open(const QString& path, QString* error);

    QStringList sheetNames() const override { return m_sheetNames; }
    bool openSheet(int index, QString* error) override;
    bool nextRow(int* rowNumber, std::vector<SheetCell>* cells, QString* error) override;
    double progress() const override;

private:
    bool fail(const QString& reason, QString* error) const;
    // The reason the stream stopped: the child's failure report, or how the child ended.
    bool streamFailed(int result, QString* error);
    void endChild();

    QString m_path;
    pid_t m_child = -1;
    int m_socket = -1;
    std::unique_ptr<XlsFdSource> m_source;
    std::unique_ptr<XlsStreamDecoder> m_decoder;
    QStringList m_sheetNames;
    bool m_broken = false;    // the child is gone: nothing more can be read
    bool m_sheetOpen = false; // rows of the open sheet may still come
    bool m_sheetStreaming = false;
    unsigned int m_rows = 0;
    unsigned int m_nextRow = 0;
};

// What a FreeXL error code means, in words.
QString freexlErrorText(int code);
