#pragma once

#include "clone/dbclone.h"

// Copies one table of the source into the target as a clone run does (the table's part of the
// log included). False when the user stopped it.
bool CloneOneTable(const QString& table, const CloneOptions& options, CloneSink& sink);
