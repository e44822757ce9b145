#pragma once

#include "engine/filetable.h"
#include "engine/filetables/replacefiles.h"

namespace filetables {

// Writes rows as a dBase III table into a temporary file for path (see writeFileTable).
FileMoves writeDbase(const QString& path, const std::vector<FieldDef>& fields, const ResultStore& rows,
                     const QString& codePage, const FileTableLayout* layout);

} // namespace filetables
