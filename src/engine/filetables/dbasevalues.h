#pragma once

// dBase values as the bytes of their fields, for every writer of dBase tables.

#include "engine/field.h"

#include <QByteArray>
#include <QString>

class QTextCodec;

namespace filetables {

// TIMESTAMP and TIME values in dBase III text fields: "yyyy-mm-dd hh:mm:ss.ffff" and
// "hh:mm:ss.ffff" (ten-thousandths of a second, as the database keeps them).
constexpr int dbfDateTimeWidth = 24;
constexpr int dbfTimeWidth = 13;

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

    // messageRow: the row (from 0) that a message names, when r counts within a block of rows.
    QByteArray bytes(const DbfTarget& t, const Field& f, const FieldDef& def, qsizetype r,
                     qsizetype messageRow = -1) const;
    // The text in the table's code page, at most maxBytes long.
    QByteArray text(const Field& f, const FieldDef& def, qsizetype r, int maxBytes) const;

private:
    QByteArray encodedText(const Field& f, const FieldDef& def, qsizetype r, int maxBytes) const;
    QByteArray temporalText(const Field& f, const FieldDef& def, qsizetype r) const;
    QByteArray number(const DbfTarget& t, const Field& f, const FieldDef& def, qsizetype r) const;

    const QString& m_path;
    const QString& m_codePage;
    QTextCodec* m_codec;
    mutable qsizetype m_messageRow = -1;
};

} // namespace filetables
