// A column definition for the data sets tests write into file tables.
#pragma once

#include "engine/driver.h"

// exact: a scale makes the column an exact number, as the catalogue reports NUMERIC.
inline FieldDef testFieldDef(const char* name, DataType type, StoreKind kind, int size = 0, int precision = 0,
                             int scale = 0) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.dataType = type;
    f.storeKind = kind;
    f.size = size;
    f.precision = precision;
    f.scale = scale;
    f.exact = scale > 0;
    return f;
}
