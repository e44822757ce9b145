#pragma once

#include "engine/filetable.h"
#include "engine/filetables/replacefiles.h"
#include "engine/filetables/tablefiles.h"

#include <optional>

namespace filetables {

// Writes rows back into a dBase, FoxPro or Visual FoxPro table with the header it was read with
// (layout.dbaseHeader): its own field types and widths, null and length bits, autoincrement
// counters, code page, flags and database link; the records that were marked deleted stay in the
// file; memos go into the table's memo file (.fpt), which keeps every old block. Everything goes
// to temporary files first (the memo file, then the table, in the order they are to be moved).
// The new table file's bytes, and its memo file's when it has memo fields.
struct DbaseImage {
    QByteArray table;
    std::optional<QByteArray> memo;
};

// The same into bytes; old is the table and its memo file as they are now (the table file may be
// missing or empty), whose memo blocks are kept and, where a live record's memo did not change,
// taken again.
DbaseImage encodeDbase(const TableBytes& old, const std::vector<FieldDef>& fields, const ResultStore& rows,
                       const QString& codePage, const FileTableLayout& layout);

FileMoves rewriteDbase(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                       const QString& codePage, const FileTableLayout& layout);

} // namespace filetables
