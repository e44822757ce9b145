#pragma once

#include "exec/scripttransaction.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>

class Query;

struct ScriptRunResult {
    bool found = false; // false: the file did not exist and nothing happened
    int executed = 0;
    int failed = 0;               // failed statements and text left unsent at the end
    int unknown = 0;              // statements running when the connection was lost: stored or not
    int directives = 0;           // client settings (SET SQL DIALECT, SET NAMES ...): not sent, not counted
    int unsupported = 0;          // client commands a script cannot run here (CREATE DATABASE, source ...)
    bool ownTransactions = false; // the script commits and rolls back itself
    qint64 committed = 0;         // statements whose work was committed
    qint64 rolledBack = 0; // statements whose work was rolled back (by the script, a halt, a failed commit)
    QString finishError;   // the engine's message when the last commit failed
    bool halted = false;   // stopped by Halt (Ctrl+C) or at the first failure (bail)
    bool bailed = false;   // stopped at the first failure
    qint64 stoppedAtLine = 0; // the first line not run when halted or bailed
    qint64 line = 0;          // lines read so far
    qint64 lines = 0;         // lines of the file
    QString companionError;   // why the companion file could not be written (then no rename)
    QString renamedTo; // the script's new name ("..._done_yyyymmdd_hhnnss.sql"); empty when not renamed
    QString summary;   // the text shown at the end
    QString readingNotice;        // how the file was read, when the user may want it read otherwise
                                  // (TextFileReader::notice); also the summary's last line
};

// One statement the runner sent, for a log of what ran.
struct ScriptStatement {
    QStringList lines;
    QString start; // logTime() before and after it ran
    QString end;
    StepOutcome outcome;
};

// What a caller of the runner hears and says while it runs. Every member may be empty.
struct ScriptRunHooks {
    bool quiet = true; // no message for each failing statement
    // Each statement that ran (the window's Executed log).
    std::function<void(const ScriptStatement&)> done;
    // Each statement that failed, with the engine's message; unknown: the connection was lost
    // while it ran, so it may have been stored.
    std::function<void(const QStringList& statement, std::exception_ptr error, bool unknown)> failed;
    // The lines of each failing statement, and a note of each client command not run.
    std::function<void(const QStringList&)> log;
    // When given, the notes of client commands not run come here instead of to log.
    std::function<void(const QString&)> note;
    // A message: each failure unless quiet, and the summary.
    std::function<void(const QString&)> show;
    // USE db switched the connection's schema.
    std::function<void(const QString&)> schemaChanged;
    // After each statement sent, with the counts so far.
    std::function<void(const ScriptRunResult&)> progress;
    // Set from any thread: the run stops before the next statement, an open transaction of the
    // script's is rolled back, and the rest of the file is reported as not run.
    const std::atomic<bool>* halt = nullptr;
    bool bail = false;          // stop at the first failed statement, as isql -b does
    QString encoding;           // the code page of files that are neither UTF-8 nor UTF-16
    bool renameWhenDone = true; // false keeps the script's name (a job that runs it again)
};

// Runs a script file statement by statement on a query, cut as the connection's own command-line
// client cuts it (isql, or the mysql client), with the script's own transactions kept as that
// client keeps them (ScriptTransaction). Rows of a SELECT are read to the end and counted.
// Failing statements go to the companion file "<script>_BAD.TXT", each under a comment with the
// engine's message; a statement whose outcome is unknown (the connection died under it) goes there
// commented out under a warning. The script is renamed to "<name less 4 chars>_done_<stamp>.sql"
// when it ran to its end, unless the companion could not be written. The file is read as a
// stream, so its size does not matter. A file that cannot be read or decoded raises AppError
// before any statement runs.
ScriptRunResult RunScriptFile(const QString& fileName, Query& query, const ScriptRunHooks& hooks);

// The same with the hooks most callers need.
ScriptRunResult RunScriptFile(const QString& fileName, bool quiet, Query& query,
                              const std::function<void(const QStringList&)>& log,
                              const std::function<void(const QString&)>& show,
                              const std::function<void(const QString&)>& schemaChanged = {},
                              const QString& encoding = {}, bool renameWhenDone = true,
                              const std::function<void(const ScriptRunResult&)>& progress = {});
