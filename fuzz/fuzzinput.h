#pragma once

// How a fuzz target's input carries a table file and its companion (memo file): four bytes with
// the table's length (little-endian), the table, then the companion. Input too short for that
// is the table alone, without a companion.

#include "engine/filetables/tablefiles.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzzinput {

inline filetables::TableBytes unpack(const uint8_t* data, size_t size, const QString& tableName,
                                     const QString& companionExt) {
    filetables::TableBytes table;
    table.path = tableName;
    const auto* bytes = reinterpret_cast<const char*>(data);
    std::optional<QByteArray> companion;
    if (size >= 4) {
        const uint32_t length = filetables::le32(bytes);
        if (length <= size - 4) {
            table.data = QByteArray(bytes + 4, qsizetype(length));
            companion = QByteArray(bytes + 4 + length, qsizetype(size - 4 - length));
        }
    }
    if (!companion)
        table.data = QByteArray(bytes, qsizetype(size));
    const QString base = tableName.left(tableName.lastIndexOf(QLatin1Char('.')));
    table.family = [companion, base, companionExt](const QString& ext) {
        filetables::FamilyFile f;
        f.path = base + QLatin1Char('.') + ext;
        if (ext.compare(companionExt, Qt::CaseInsensitive) == 0 ||
            (companionExt == QLatin1String("dbt") && ext == QLatin1String("fpt")))
            f.data = companion;
        return f;
    };
    return table;
}

inline QByteArray pack(const QByteArray& table, const QByteArray& companion) {
    QByteArray out(4, '\0');
    const auto length = uint32_t(table.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char((length >> (8 * i)) & 0xFF);
    return out + table + companion;
}

} // namespace fuzzinput
