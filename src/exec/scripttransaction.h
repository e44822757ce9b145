#pragma once

#include "exec/statementcut.h"

#include <QHash>
#include <QString>
#include <QStringList>

class Query;

// What one piece sent to the database did.
struct StepOutcome {
    qint64 affected = -1; // rows it changed, -1 when not known
    qint64 rows = -1;     // rows it gave, all read; -1 when it gives none
};

// A script's own transaction statements, kept as the database's command-line client keeps them.
//
// Firebird (isql): when the script holds transaction statements (scriptControlsTransactions), its
// statements run in one transaction until its COMMIT or ROLLBACK, SAVEPOINT and ROLLBACK TO
// SAVEPOINT work inside it, SET TRANSACTION starts one with its options, and DDL runs apart in a
// transaction of its own committed at once (isql's AUTODDL; SET AUTODDL OFF puts it into the
// script's transaction). The end of the script commits what is open, unless the run was halted.
// Without transaction statements every statement is committed on its own, as everywhere else.
//
// MariaDB (the mysql client): every piece goes to the server, whose session keeps the transaction
// (autocommit unless the script starts one); this only counts what was committed and rolled back.
//
// A failing statement is undone alone by the engine; the transaction it ran in goes on.
class ScriptTransaction {
public:
    ScriptTransaction(Query& query, ScriptDialect dialect, bool ownTransactions);

    // Runs a Statement, Commit or Rollback piece; a SELECT's rows are read to the end. Throws
    // what the engine throws.
    StepOutcome run(const CutPiece& piece);
    // Before a statement run elsewhere (the window's SELECT into the grid): it joins the
    // script's transaction.
    void enter();
    // A client setting: SET AUTODDL is taken, the rest is not ours.
    void directive(const CutPiece& piece);
    // The end of the run. Firebird: commits what is open (rolls it back when halted). MariaDB:
    // rollbackOpen rolls back a transaction the script left open, as the mysql client's exit
    // does; without it the session keeps it (the window, where the next Exec may commit it).
    // Returns the engine's message when the last commit failed (its statements then count as
    // rolled back), else an empty text.
    QString finish(bool halted, bool rollbackOpen);

    bool ownTransactions() const { return m_own; }
    qint64 committed() const { return m_committed; }
    qint64 rolledBack() const { return m_rolledBack; }
    qint64 pending() const { return m_pending; }

private:
    StepOutcome runFirebird(const CutPiece& piece, const QString& upper);
    void countMySql(const QString& upper);
    void endTransaction(bool commitIt);

    Query& m_query;
    ScriptDialect m_dialect;
    bool m_own;
    bool m_autoDdl = true;
    bool m_mysqlOpen = false; // MariaDB: the script started a transaction not ended yet
    qint64 m_committed = 0;
    qint64 m_rolledBack = 0;
    qint64 m_pending = 0;           // statements run in the open transaction
    QHash<QString, qint64> m_marks; // savepoint -> statements pending when it was set
};

// Whether a line of a script begins a transaction statement of the script's own (COMMIT,
// ROLLBACK, SAVEPOINT, RELEASE SAVEPOINT, SET TRANSACTION, SET AUTODDL, START TRANSACTION,
// BEGIN;). Cheap enough to run over every line of a large file before it runs; a line that only
// looks like one (inside a comment) makes the script run in its own transaction, as isql would.
bool isTransactionLine(const QString& line);
bool scriptControlsTransactions(const QStringList& lines);

// The summary's line for a script with its own transactions: "N committed, M rolled back".
QString transactionSummary(const ScriptTransaction& t);
