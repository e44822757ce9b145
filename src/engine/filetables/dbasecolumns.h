#pragma once

// The fields of a dBase table as its descriptors give them, and how each one's bytes are read:
// dBase III and IV, FoxPro and Visual FoxPro (integer, currency, double, date-time, varchar,
// varbinary, blob fields, fields that can be null, memo block numbers in 4 binary bytes).

#include "engine/filetables/tablefiles.h"

namespace filetables {

struct DbfColumn {
    QString name;
    char type = 0;
    int width = 0;
    int decimals = 0;
    int offset = 0;
    uint8_t flags = 0;  // Visual FoxPro: 0x01 system field, 0x02 may be null, 0x04 binary
    int nullBit = -1;   // the bit of _NullFlags that marks the value null
    int lengthBit = -1; // varchar/varbinary: the bit that says the last byte holds the length
    enum class Read {
        Text,
        Exact,
        Int,
        Double,
        Date,
        Logical,
        Memo,      // a text memo in the memo file
        MemoBytes, // a binary memo, general, picture or blob field
        Int32,     // Visual FoxPro integer: 4 bytes little-endian
        Currency,  // 8 bytes little-endian, 4 decimals
        Double8,   // 8 bytes IEEE
        DateTime,  // 4 bytes Julian day, 4 bytes milliseconds
        VarText,   // varchar
        Bytes,     // varbinary and binary character fields
        NullFlags, // the hidden field of null and length bits
    } read = Read::Text;

    bool hidden() const { return read == Read::NullFlags; }
    bool isMemo() const { return read == Read::Memo || read == Read::MemoBytes; }
};

bool isVisualFoxPro(uint8_t version);

// Checks a descriptor's type and width for the table's version and sets how it is read; throws
// for what cannot be read, naming the field.
void classifyColumn(const QString& path, uint8_t version, DbfColumn& c);

// The field a column is offered as (hidden columns have none).
FieldDef fieldFor(const DbfColumn& c);

// Gives the columns that may be null or vary in length their bits of _NullFlags, in field order
// (a varchar that may be null: the length bit, then the null bit). Throws when the table has
// such columns but its _NullFlags field is missing or too short.
void assignNullBits(const QString& path, std::vector<DbfColumn>& columns);

} // namespace filetables
