#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Query;

struct ScriptRunResult {
    bool found = false; // false: the file did not exist and nothing happened
    int executed = 0;
    int failed = 0;         // failed statements and text left unsent at the end
    int unknown = 0;        // statements running when the connection was lost: stored or not
    int directives = 0;     // client settings (SET SQL DIALECT, SET NAMES ...): not sent, not counted
    int unsupported = 0;    // client commands a script cannot run here (CREATE DATABASE, source ...)
    QString companionError; // why the companion file could not be written (then no rename)
    QString renamedTo;      // the script's new name ("..._done_yyyymmdd_hhnnss.sql"); empty when not renamed
    QString summary;        // the text shown at the end
    QString readingNotice;  // how the file was read, when the user may want it read otherwise
                            // (TextFileReader::notice); also the summary's last line
};

// Runs a script file statement by statement on a query without opening result sets, cut as the
// connection's own command-line client cuts it (isql, or the mysql client). Failing statements
// go to the companion file "<script>_BAD.TXT" and to the log; a statement whose outcome is unknown
// (the connection died under it) goes there commented out under a warning. The script is renamed
// to "<name less 4 chars>_done_<stamp>.sql" when done, unless the companion could not be written.
// The file is read as a stream, so its size does not matter. A file that cannot be read or
// decoded raises AppError before any statement runs.
//   quiet: no message for each failing statement
//   log: receives the lines of each failing statement (may be empty)
//   show: shows a message (each failure unless quiet, and the summary)
//   schemaChanged: USE db switched the connection's schema (may be empty)
//   encoding: the code page of files that are neither UTF-8 nor UTF-16 (empty: the default)
//   renameWhenDone: false keeps the script's name (a job that runs the same file again)
//   progress: called after each statement sent, with the counts so far (may be empty)
ScriptRunResult RunScriptFile(const QString& fileName, bool quiet, Query& query,
                              const std::function<void(const QStringList&)>& log,
                              const std::function<void(const QString&)>& show,
                              const std::function<void(const QString&)>& schemaChanged = {},
                              const QString& encoding = {}, bool renameWhenDone = true,
                              const std::function<void(const ScriptRunResult&)>& progress = {});
