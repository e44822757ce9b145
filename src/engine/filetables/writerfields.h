#pragma once

// What the dBase and Paradox writers share about the fields they write.

#include "engine/field.h"

#include <QByteArray>
#include <memory>
#include <vector>

class QTextCodec;

namespace filetables {

// Field names in the code page, at most maxLength bytes, without duplicates (letter case ignored).
std::vector<QByteArray> fieldNames(const std::vector<FieldDef>& fields, QTextCodec* codec, int maxLength);

// Field objects reading any row of rows.
std::vector<std::unique_ptr<Field>> fieldReaders(const std::vector<FieldDef>& fields,
                                                 const ResultStore& rows);

} // namespace filetables
