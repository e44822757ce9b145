#pragma once

#include "engine/field.h"
#include "engine/filetables/pxlibdoc.h"

#include <vector>

class QTextCodec;

namespace filetables {

// The order of the rows by the key (the first keyFields fields), nulls first, texts by their
// bytes in the code page; throws DuplicateKey when two rows have the same key.
std::vector<qsizetype> keyOrder(const QString& path, const std::vector<FieldDef>& fields,
                                const ResultStore& rows, int keyFields, QTextCodec* codec);

// Writes the primary index of the keyed table px (all its records written, in key order) into
// a temporary file for indexPath; returns it and its target. pxlib writes indexes of at most
// two levels.
std::pair<QString, QString> writePrimaryIndex(const QString& path, const QString& indexPath, pxdoc_t* px,
                                              const pxfield_t* fields, int keyFields);

} // namespace filetables
