#pragma once

#include "engine/datatype.h"
#include "engine/resultstore.h"

// How a MySQL-family DECIMAL(precision, scale) column is kept: exactly as a scaled 64-bit integer
// up to 18 digits (whole numbers in the narrowest integer that holds `widest` digits, the most a
// value can have), beyond that as a double (the store has no wider exact number kind).
struct DecimalColumn {
    DataType type;
    StoreKind store;
    bool scaled;   // read as a scaled integer (else as a double)
    bool exact;    // a fraction kept exactly: FieldDef::exact with precision and scale
    int precision; // at least 1
    int scale;     // at least 0
};
DecimalColumn decimalColumn(int precision, int scale, int widest);
