#pragma once

#include "exec/scripttransaction.h"
#include "exec/statementcut.h"

#include <QStringList>
#include <exception>
#include <functional>

class Query;

// The options of the Options page the executor reads.
struct ExecutorOptions {
    bool enableComments = false;   // "Enable /* */": comments go to the server
    bool history = true;           // "History (Executed and error)"
    bool stepByStep = false;       // "Step by step"
    bool abortAfterError = false;  // "Abort after error"
    bool justTheSql = false;       // "Report just the wrong SQL line(s)"
    bool reportUnaffected = false; // "Report unaffected commands as error"
};

// Total, Actual, Done and Error.
struct CommandCounters {
    qint32 total = 0;
    qint32 actual = 0;
    qint32 done = 0;
    qint32 error = 0;
};

// Where a run writes: the Executed and Error logs, the labels, the progress bar, the grid.
class ExecutorSink {
public:
    virtual ~ExecutorSink() = default;
    virtual void clearArchive() = 0;
    virtual void appendArchive(const QStringList& lines) = 0;
    virtual void clearErrorLog() = 0;
    virtual void appendErrorLog(const QStringList& lines) = 0;
    virtual void showResultPage(int page) = 0; // 0 Executed, 1 Error
    virtual void setRowsAffected(const QString& text) = 0;
    virtual void showCounters(const CommandCounters& counters) = 0;
    virtual void progressStart(int minimum, int maximum) = 0;
    virtual void progressSet(int position) = 0;
    virtual void progressEnd() = 0;
    virtual void processEvents() = 0; // lets a click on Halt get through
    virtual void waiting() = 0;       // "Step by step": the "Waiting" message
    // Reports a failed statement (the error reporter) and returns the report's lines.
    virtual QStringList reportError(std::exception_ptr error) = 0;
    virtual void selectOpened() = 0; // a SELECT is open in the query: show it in the grid
    virtual void queryClosed() = 0;  // the query was closed for the next statement
    // USE db switched the connection's schema (MySQL): the table list should follow.
    virtual void schemaChanged(const QString& schema) { (void)schema; }
    // Runs the server call of one statement (what it throws is the statement's failure). A
    // window runs it on another thread so that it keeps painting and Halt can cancel it.
    virtual void runStatement(const std::function<void()>& work) { work(); }
    // Opens a SELECT in the query. A window shows its rows while they are fetched and may stop
    // the fetch early, keeping what came (the query's fetchHalted()).
    virtual void runSelect(Query& query);
};

enum class RunEnd { Completed, Halted, Aborted };

// Cuts a command text into statements with the connection's script dialect and runs them on a
// query.
class CommandExecutor {
public:
    CommandExecutor(Query& query, CommandCounters& counters, const bool& haltFlag, ExecutorSink& sink);

    // allMode: the whole text (up to its last line) is one statement, unless the text holds
    // SET TERM lines: those say where its statements end.
    RunEnd run(const QStringList& commandLines, bool allMode, const ExecutorOptions& options);

private:
    bool handle(const CutPiece& piece, const ExecutorOptions& options);
    bool execute(const CutPiece& piece, const ExecutorOptions& options);
    bool fail(qint32 number, std::exception_ptr error, bool outcomeUnknown, const ExecutorOptions& options);
    void finishTransaction(ScriptTransaction& transaction, RunEnd end);

    Query& m_query;
    CommandCounters& m_counters;
    const bool& m_halt;
    ExecutorSink& m_sink;
    QStringList m_buffer;
    ScriptTransaction* m_transaction = nullptr; // the script's own transactions, for one run
};

// The time stamp of the logs: yyyy.mm.dd hh:nn:ss
QString logTime();
