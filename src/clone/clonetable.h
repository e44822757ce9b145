#pragma once

#include "clone/dbclone.h"

enum class CloneTableEnd {
    Done,    // every row sent (failing rows logged) and committed
    Stopped, // the user stopped it; the rows sent are committed
    Failed,  // the copy could not go on (a lost connection ...): the log says what is committed
};

// Copies one table of the source into the target as a clone run does (the table's part of the
// log included). created: the run has just made the table (empty, the source's key, no
// triggers), so rows go in with plain INSERTs in groups.
CloneTableEnd CloneOneTable(const QString& table, const CloneOptions& options, bool created, CloneSink& sink);
