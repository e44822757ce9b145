#pragma once

#include "engine/filetables/tablefiles.h"

namespace filetables {

// Reads a Paradox table from its bytes: the header always, the records (and the memo and blob
// values kept in its .mb file) when withRows. Every failure throws EngineError naming the file;
// no input makes it read outside the bytes it was given or loop.
void readParadox(const TableBytes& table, bool withRows, TableContents& out);

} // namespace filetables
