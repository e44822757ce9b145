#pragma once

// dBase values as the bytes of their fields, for every writer of dBase tables.

#include "engine/field.h"

#include <QByteArray>
#include <QString>

class QTextCodec;

namespace filetables {

struct DbfTarget {
    char type = 'C';
    int width = 0;
    int decimals = 0;
};

// One value as the bytes of a C, N, F, D or L field (empty for null: blanks are the null of
// each of them). A value the field cannot hold throws, naming the row and the field.
class DbfValueWriter {
public:
    DbfValueWriter(const QString& path, const QString& codePage);

    QByteArray bytes(const DbfTarget& t, const Field& f, const FieldDef& def, qsizetype r) const;
    // The text in the table's code page, at most maxBytes long.
    QByteArray text(const Field& f, const FieldDef& def, qsizetype r, int maxBytes) const;

private:
    QByteArray number(const DbfTarget& t, const Field& f, const FieldDef& def, qsizetype r) const;

    const QString& m_path;
    const QString& m_codePage;
    QTextCodec* m_codec;
};

} // namespace filetables
