#pragma once

#include "engine/filetable.h"
#include "engine/filetables/replacefiles.h"

namespace filetables {

// Writes rows back into a dBase, FoxPro or Visual FoxPro table with the header it was read with
// (layout.dbaseHeader): its own field types and widths, null and length bits, autoincrement
// counters, code page, flags and database link; the records that were marked deleted stay in the
// file; memos go into the table's memo file (.fpt), which keeps every old block. Everything goes
// to temporary files first (the memo file, then the table, in the order they are to be moved).
FileMoves rewriteDbase(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                       const QString& codePage, const FileTableLayout& layout);

} // namespace filetables
