#pragma once

// How the workbook fuzz targets take their input and hand it to the reader as a file.
//  - An input that starts as a zip archive or an OLE2 file is the file itself.
//  - Any other input is a list of package parts, each "name\n" then its content, separated by
//    the two bytes 0x01 0x02; they are packed into a zip as stored entries, so the fuzzer's
//    changes reach the XML rather than breaking the compression.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace sheetinput {

inline const QByteArray partSeparator("\x01\x02", 2);

// The bytes of a zip with the parts (stored, not deflated); empty when libzip refuses.
QByteArray packParts(const QByteArray& input);

// A file holding the bytes that lives as long as the object (an anonymous memory file).
class MemoryFile {
public:
    explicit MemoryFile(const QByteArray& bytes);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    QString path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};

// Opens the file with the reader and reads every row of the first sheets.
void readWorkbook(const QString& path);

} // namespace sheetinput
