#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Query;

struct ScriptRunResult {
    bool found = false;   // false: the file did not exist and nothing happened
    int executed = 0;
    int failed = 0;
    QString renamedTo;    // the script's new name ("..._done_yyyymmdd_hhnnss.sql")
    QString summary;      // the text shown at the end
};

// Runs a script file statement by statement on a query without opening result sets. Failing
// statements go to the companion file "<script>_BAD.TXT" and to the log; the script is renamed
// to "<name less 4 chars>_done_<stamp>.sql" when done. The file is read as a stream, so its size
// does not matter. A file that cannot be read or decoded raises AppError before any statement
// runs.
//   quiet: no message for each failing statement
//   log: receives the lines of each failing statement (may be empty)
//   show: shows a message (each failure unless quiet, and the summary)
ScriptRunResult RunScriptFile(const QString& fileName, bool quiet, Query& query,
                              const std::function<void(const QStringList&)>& log,
                              const std::function<void(const QString&)>& show);
