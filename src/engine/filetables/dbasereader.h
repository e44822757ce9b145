#pragma once

#include "engine/filetables/dbasecolumns.h"

namespace filetables {

// Reads a dBase table from its bytes: the header and field descriptors always, the records
// (deleted ones left out) and their memos when withRows. Every failure throws EngineError
// naming the file; no input makes it read outside the bytes it was given.
void readDbase(const TableBytes& table, bool withRows, TableContents& out);

// The header and field descriptors at the start of data, checked (not the records after them).
DbfStructure readDbaseStructure(const QString& path, const QByteArray& data);

} // namespace filetables
