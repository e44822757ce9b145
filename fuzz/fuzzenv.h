#pragma once

#include <QString>

// A path in memory (/dev/shm when the system has one, else the temporary folder) for a target's
// own files, named after the process so that parallel runs do not meet. What is there is removed
// when the run ends, so long runs leave no files behind in memory.
QString fuzzWorkPath(const QString& name);
