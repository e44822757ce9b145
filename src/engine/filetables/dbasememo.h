#pragma once

#include "engine/filetables/tablefiles.h"

namespace filetables {

// The memo file of a dBase table: dBase III and IV .dbt files (blocks of 512 bytes or the size
// in the header; dBase IV blocks start with FF FF 08 00 and the length), FoxPro .fpt files (the
// block size, each memo's type and length big-endian in front of it). Read whole, every block
// checked against the file's end.
class DbaseMemo {
public:
    // Throws InvalidFile naming the table when the memo file is missing, naming the memo file
    // when its header is unsound.
    DbaseMemo(const TableBytes& table, uint8_t version);

    // The bytes of the memo that starts at block; throws when the file does not hold one there.
    QByteArray read(qint64 block) const;
    bool foxPro() const { return m_foxPro; }

private:
    [[noreturn]] void bad(const QString& reason) const;

    QString m_path;
    QByteArray m_data;
    bool m_foxPro = false;
    int m_blockSize = 512;
};

bool isFoxProVersion(uint8_t version);

} // namespace filetables
