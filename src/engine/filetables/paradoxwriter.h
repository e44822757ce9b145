#pragma once

#include "engine/filetable.h"
#include "engine/filetables/replacefiles.h"

namespace filetables {

// Writes rows as a Paradox table (and, keyed, its primary index) into temporary files for path
// (see writeFileTable).
FileMoves writeParadoxTable(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                            const QString& codePage, const FileTableLayout* layout);

} // namespace filetables
