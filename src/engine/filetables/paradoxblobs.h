#pragma once

#include "engine/filetables/tablefiles.h"

namespace filetables {

// The memo and blob values of a Paradox table that do not fit their place in the record, in
// the table's .mb file: blocks of 4 KB chunks, either one value (its length and the value in
// front) or a block shared by up to 64 small values (an index of their places and lengths).
class ParadoxBlobFile {
public:
    ParadoxBlobFile(QString path, QByteArray data) : m_path(std::move(path)), m_data(std::move(data)) {}

    // The value of length bytes the record's pointer names (the block's offset, in its low
    // byte the value's index in the block or 0xFF for a block of its own). Throws InvalidFile
    // naming the file when it does not hold such a value.
    QByteArray read(uint32_t pointer, uint32_t length) const;

private:
    [[noreturn]] void bad(const QString& reason) const;
    QByteArray readSingle(qint64 start, uint32_t length) const;
    QByteArray readShared(qint64 start, int index, uint32_t length) const;

    QString m_path;
    QByteArray m_data;
};

// What a memo, blob, graphic or OLE field's bytes in the record say: the first part of the
// value (or all of it), and where the rest is.
struct ParadoxBlobRef {
    const char* leader = nullptr;
    int leaderSize = 0;
    uint32_t pointer = 0; // 0: the whole value is in the record
    uint32_t length = 0;
};
ParadoxBlobRef paradoxBlobRef(const char* data, int width);

} // namespace filetables
