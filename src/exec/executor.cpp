/*
 * Runs a script piece by piece and logs what came of it. run feeds the lines to a StatementCutter
 * and passes the pieces to handle as soon as they are cut; execute opens a SELECT on the shared
 * Query and gives other statements to the ScriptTransaction, and a failure ends in fail. m_buffer
 * carries the text of the current statement to fail, and m_transaction is there for the pieces
 * while run is working. Results, logs and counters are shown through the sink. A false from fail
 * travels back through execute and handle and stops the script.
 */
#include "exec/executor.h"

#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/scriptsteps.h"

#include <QDateTime>

// The open is wrapped in runStatement, so a SELECT takes the same way through the sink as other
// statements.
void ExecutorSink::runSelect(Query& query) {
    runStatement([&query] { query.open(); });
}

QString logTime() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
}

CommandExecutor::CommandExecutor(Query& query, CommandCounters& counters, const bool& haltFlag,
                                 ExecutorSink& sink)
    : m_query(query), m_counters(counters), m_halt(haltFlag), m_sink(sink) {}

// The halt flag is read before each line, not between the pieces of one line, so statements
// sharing a line are not parted by it. A halt also leaves before cutter.finish, so a statement
// begun but not yet ended is dropped. With no lines the loop is skipped and the end is Completed.
RunEnd CommandExecutor::run(const QStringList& commandLines, bool allMode, const ExecutorOptions& options) {
    m_buffer.clear();
    const ScriptDialect dialect = ScriptSteps::dialectOf(m_query);
    CutOptions cut;
    cut.dialect = dialect;
    cut.keepComments = options.enableComments;
    // SET TERM lines say where the statements end, also for Exec All.
    cut.allMode = allMode && !(dialect == ScriptDialect::Firebird && hasSetTermLine(commandLines));
    cut.runLeftover = true;
    StatementCutter cutter(cut);
    QList<CutPiece> pieces;
    ScriptTransaction transaction(
        m_query, dialect, dialect == ScriptDialect::Firebird && scriptControlsTransactions(commandLines));
    // handle and execute reach the transaction through this pointer. It points to a local of this
    // call, so it is cleared before run returns.
    m_transaction = &transaction;

    const int count = int(commandLines.size());
    m_sink.progressStart(1, count);
    int position = 1;
    RunEnd end = RunEnd::Completed;
    for (int i = 0; i < count && end == RunEnd::Completed; ++i) {
        if (m_halt) {
            end = RunEnd::Halted;
            break;
        }
        // After the last line, finish puts what the cutter still holds into the same list, so the
        // loop below treats it like the other pieces.
        cutter.addLine(commandLines[i], pieces);
        if (i == count - 1)
            cutter.finish(pieces);
        for (const auto& piece : std::as_const(pieces)) {
            if (!handle(piece, options)) {
                // The break leaves only the pieces of this line; the outer loop then stops because
                // end is no longer Completed.
                end = RunEnd::Aborted;
                break;
            }
        }
        pieces.clear();
        m_sink.progressSet(++position);
        // position starts at 1, so events first get a turn after the ninth line, and then after
        // every tenth line from there.
        if (position % 10 == 0)
            m_sink.processEvents();
    }
    m_sink.progressEnd();
    m_buffer.clear();
    finishTransaction(transaction, end);
    m_transaction = nullptr;
    return end;
}

// Only a halt passes true to finish; an aborted script is closed with the same arguments as a
// completed one. A failure comes back as text and is logged, but it changes neither the RunEnd
// that run returns nor the error counter.
void CommandExecutor::finishTransaction(ScriptTransaction& transaction, RunEnd end) {
    QString error;
    // Only the script's own transaction has a commit to wait for at the end.
    if (transaction.ownTransactions())
        m_sink.runStatement([&] { error = transaction.finish(end == RunEnd::Halted, false); });
    else
        error = transaction.finish(end == RunEnd::Halted, false);
    if (!error.isEmpty()) {
        m_sink.appendErrorLog({QStringLiteral("/* The last COMMIT failed: %1 */").arg(error)});
        m_sink.showResultPage(1);
    }
    if (transaction.ownTransactions() || transaction.rolledBack() > 0)
        m_sink.appendArchive({QStringLiteral("/* Transactions: %1 */").arg(transactionSummary(transaction))});
}

// Returns false when the script has to stop, which is decided in fail. Directives and unsupported
// pieces are not counted as statements and let the script go on, even with abortAfterError.
bool CommandExecutor::handle(const CutPiece& piece, const ExecutorOptions& options) {
    switch (piece.kind) {
    case PieceKind::Statement:
    case PieceKind::Commit:
    case PieceKind::Rollback:
        return execute(piece, options);
    case PieceKind::Directive:
        // A terminator change has always been the cutter's own business; other client settings
        // are worth a line, since they were not sent.
        m_transaction->directive(piece);
        if (piece.terminator.isEmpty())
            m_sink.appendArchive(
                {ScriptSteps::notSentLine(piece, QStringLiteral("Client setting, not sent"))});
        return true;
    case PieceKind::Unsupported:
        m_sink.appendErrorLog({ScriptSteps::notSentLine(piece, QStringLiteral("Not run: ") + piece.note)});
        m_sink.showResultPage(1);
        return true;
    case PieceKind::Unterminated: {
        // This piece does not pass through execute, so the text and the number that fail needs are
        // set here. It was not sent, hence false for an unknown outcome.
        m_buffer = piece.lines;
        ++m_counters.total;
        return fail(m_counters.total, std::make_exception_ptr(AppError(piece.note)), false, options);
    }
    }
    return true;
}

bool CommandExecutor::execute(const CutPiece& piece, const ExecutorOptions& options) {
    m_buffer = piece.lines;
    // Left before the counter goes up, so an empty piece makes no gap in the numbers of the log.
    if (m_buffer.isEmpty())
        return true;
    m_query.close();
    m_sink.queryClosed();
    // Reset before running, so a statement that fails does not leave the previous one's count on
    // show.
    m_sink.setRowsAffected(QStringLiteral("0"));
    ++m_counters.total;
    const qint32 number = m_counters.total;
    const QString start = logTime();
    // The first six characters of the first line decide: "select * from t" gives SELECT. "with x
    // as ..." gives "WITH X" and takes the other branch, where outcome.rows tells that it gave
    // rows.
    const QString kind = m_buffer.first().left(6).toUpper();
    const bool select = kind == QLatin1String("SELECT") && piece.kind == PieceKind::Statement;
    // The logged copy ends with ";" so that it can be cut again.
    QStringList logged = m_buffer;
    if (!logged.last().endsWith(QLatin1Char(';')))
        logged.last() += QLatin1Char(';');
    try {
        QString result;
        if (select) {
            m_query.setParamCheck(false);
            m_query.setSql(m_buffer);
            // A SELECT does not go through m_transaction->run, so the transaction is entered here,
            // before the query is opened.
            m_transaction->enter();
            m_sink.runSelect(m_query);
            m_sink.selectOpened();
            m_query.first();
            const QString endTime = logTime();
            const QString rows = QString::number(m_query.recordCount());
            m_sink.setRowsAffected(rows);
            // A fetch stopped early keeps its rows, and the log says they are not all.
            const QString halted = m_query.fetchHalted() ? QStringLiteral(" (halted)") : QString();
            result = QStringLiteral("/* ") + rows + QStringLiteral(" rows selected") + halted +
                     QStringLiteral(", end:  ") + endTime + QStringLiteral(" */");
        } else {
            qint64 affected = 0;
            StepOutcome outcome;
            // The lambda fills a local that is read right after, so runStatement must have
            // finished running it when it returns.
            m_sink.runStatement([this, &outcome, &piece] { outcome = m_transaction->run(piece); });
            affected = outcome.affected;
            const QString endTime = logTime();
            // A negative rows means that the statement gave no rows to count, and affected is used
            // instead. Rows 3 shows 3; rows -1 with affected -1 shows 0.
            m_sink.setRowsAffected(
                QString::number(std::max<qint64>(outcome.rows >= 0 ? outcome.rows : affected, 0)));
            // DELETE is not among these: without rows of its own it is logged as "Done", and its
            // count goes to setRowsAffected alone.
            if (kind == QLatin1String("UPDATE") || kind == QLatin1String("INSERT")) {
                result = QStringLiteral("/* ") + QString::number(affected) +
                         QStringLiteral(" rows affected, end: ") + endTime + QStringLiteral(" */");
                // The statement is listed in the error log but is no error: it still counts as
                // done below.
                if (options.reportUnaffected && affected <= 0)
                    m_sink.appendErrorLog(QStringList{QStringLiteral("/* #%1. command */").arg(number)} +
                                          logged);
            } else if (outcome.rows >= 0) {
                // A statement that gives rows without beginning with SELECT (WITH, a selectable
                // procedure, EXECUTE PROCEDURE): read to the end, as a script runs it.
                result = QStringLiteral("/* ") + QString::number(outcome.rows) +
                         QStringLiteral(" rows selected, end:  ") + endTime + QStringLiteral(" */");
            } else {
                result = QStringLiteral("/* Done, end: ") + endTime + QStringLiteral(" */");
            }
        }
        // Reached only when the statement went through, so a failed one announces no schema
        // change.
        if (!piece.schema.isEmpty())
            m_sink.schemaChanged(piece.schema);
        logged << result;
        // Without history the old archive is dropped just before the new entry goes in; a
        // statement that fails leaves it as it was.
        if (!options.history)
            m_sink.clearArchive();
        m_sink.appendArchive(
            QStringList{QStringLiteral("/* #%1. command, start: %2 */").arg(number).arg(start)} + logged);
        m_sink.showResultPage(0);
        ++m_counters.done;
        // Set here and not in fail, so it holds the number of the last statement that succeeded.
        m_counters.actual = m_counters.total;
        m_sink.showCounters(m_counters);
        m_buffer.clear();
        // The wait comes after a success; a failed statement returns through fail without it.
        if (options.stepByStep)
            m_sink.waiting();
        return true;
    } catch (...) {
        // fail logs m_buffer, so it is given the copy that ends with ";".
        m_buffer = logged;
        const std::exception_ptr error = std::current_exception();
        return fail(number, error, ScriptSteps::connectionLost(error), options);
    }
}

// Logs a failed statement and answers whether the script goes on. The text is read from m_buffer,
// so the caller has to fill that first; it is emptied at the end.
bool CommandExecutor::fail(qint32 number, std::exception_ptr error, bool outcomeUnknown,
                           const ExecutorOptions& options) {
    // Called whatever the options say; justTheSql merely keeps the returned lines out of the log.
    const QStringList errLines = m_sink.reportError(error);
    if (!options.history)
        m_sink.clearErrorLog();
    QStringList entry;
    if (!options.justTheSql)
        entry << QStringLiteral("/* #%1. command */").arg(number);
    entry << m_buffer;
    // Written even with justTheSql, because running the logged statement again could store its
    // changes twice.
    if (outcomeUnknown)
        entry << QStringLiteral(
            "/* Outcome unknown: the connection was lost while this statement ran; it may have "
            "been stored. */");
    if (!options.justTheSql)
        entry << errLines;
    m_sink.appendErrorLog(entry);
    m_sink.showResultPage(1);
    ++m_counters.error;
    m_sink.showCounters(m_counters);
    m_buffer.clear();
    return !options.abortAfterError;
}
