#include "exec/scripttransaction.h"

#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/firebirddriver.h"
#include "engine/query.h"
#include "exec/scriptsteps.h"

#include <QRegularExpression>

namespace {

// The statement's first words, upper-cased: the transaction statements are a few words long,
// and the rest are told by their first two.
QString upperText(const CutPiece& piece) {
    bool whole = false;
    QString text = statementHead(piece.lines, 8, whole).toUpper();
    if (!whole)
        return text;
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text.trimmed();
}

// "ROLLBACK [WORK] TO [SAVEPOINT] name", "SAVEPOINT name", "RELEASE SAVEPOINT name [ONLY]".
QString savepointName(const QString& upper, const QRegularExpression& re) {
    const auto m = re.match(upper);
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char('"')) : QString();
}

const QRegularExpression& rollbackTo() {
    static const QRegularExpression re(QStringLiteral("^ROLLBACK( WORK)? TO( SAVEPOINT)? (\\S+)$"));
    return re;
}

QString rollbackToName(const QString& upper) {
    const auto m = rollbackTo().match(upper);
    return m.hasMatch() ? m.captured(3).remove(QLatin1Char('"')) : QString();
}

// Runs the query's statement as a script line runs: rows it gives (a SELECT, a selectable
// procedure, RETURNING) are read to the end a chunk at a time and only counted, so that whatever
// the reading does on the server happens (a sequence stepped, rows a procedure inserts).
StepOutcome runToEnd(Query& query) {
    // Enough rows a chunk to cost nothing between fetches, few enough to keep memory flat.
    constexpr qsizetype chunk = 4096;
    StepOutcome out;
    qint64 rows = 0;
    query.openChunked(chunk, [&] { rows += query.recordCount(); });
    const StatementType type = query.statementType();
    out.rows =
        rows > 0 || type == StatementType::Select || type == StatementType::SelectForUpdate ? rows : -1;
    out.affected = query.rowsAffected();
    return out;
}

void runText(Query& query, const CutPiece& piece, StepOutcome& out) {
    query.close();
    query.setParamCheck(false);
    query.setSql(piece.lines);
    out = runToEnd(query);
}

} // namespace

bool isTransactionLine(const QString& line) {
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && line[i].isSpace())
        ++i;
    if (i >= n)
        return false;
    const QChar c = line[i].toUpper();
    if (c != QLatin1Char('C') && c != QLatin1Char('R') && c != QLatin1Char('S') && c != QLatin1Char('B'))
        return false;
    static const QRegularExpression re(
        QStringLiteral("^\\s*(COMMIT|ROLLBACK|SAVEPOINT\\s|RELEASE\\s+SAVEPOINT|SET\\s+TRANSACTION|"
                       "SET\\s+AUTODDL|START\\s+TRANSACTION|BEGIN(\\s+WORK)?\\s*;)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(line).hasMatch();
}

bool scriptControlsTransactions(const QStringList& lines) {
    for (const auto& line : lines)
        if (isTransactionLine(line))
            return true;
    return false;
}

ScriptTransaction::ScriptTransaction(Query& query, ScriptDialect dialect, bool ownTransactions)
    : m_query(query), m_dialect(dialect), m_own(ownTransactions) {}

void ScriptTransaction::enter() {
    if (!m_own || m_dialect != ScriptDialect::Firebird)
        return;
    Connection* c = m_query.connection();
    if (!c->connected() && !c->open())
        throw DatabaseError(QStringLiteral("Login cancelled"));
    if (!c->inTransaction())
        c->startTransaction();
}

void ScriptTransaction::directive(const CutPiece& piece) {
    const QString upper = upperText(piece);
    static const QRegularExpression autoDdl(QStringLiteral("^SET AUTO(DDL)?( (ON|OFF))?$"));
    const auto m = autoDdl.match(upper);
    if (!m.hasMatch())
        return;
    // A bare SET AUTODDL switches it over, as in isql.
    m_autoDdl = m.captured(3).isEmpty() ? !m_autoDdl : m.captured(3) == QLatin1String("ON");
}

StepOutcome ScriptTransaction::run(const CutPiece& piece) {
    const QString upper = upperText(piece);
    if (m_dialect == ScriptDialect::MySql) {
        // The server's session keeps the transaction: everything goes to it.
        StepOutcome out;
        runText(m_query, piece, out);
        countMySql(upper);
        return out;
    }
    if (m_own)
        return runFirebird(piece, upper);
    StepOutcome out;
    if (piece.kind == PieceKind::Statement) {
        runText(m_query, piece, out);
        ++m_committed;
        return out;
    }
    // Nothing of the script's is open; a transaction some other code left open is its to end.
    m_query.close();
    Connection* c = m_query.connection();
    if (c && c->inTransaction())
        piece.kind == PieceKind::Commit ? c->commit() : c->rollback();
    return out;
}

void ScriptTransaction::endTransaction(bool commitIt) {
    Connection* c = m_query.connection();
    m_query.close();
    m_marks.clear();
    const qint64 pending = m_pending;
    m_pending = 0;
    if (!c || !c->inTransaction()) {
        (commitIt ? m_committed : m_rolledBack) += pending;
        return;
    }
    if (!commitIt) {
        m_rolledBack += pending;
        c->rollback();
        return;
    }
    try {
        c->commit();
    } catch (...) {
        m_rolledBack += pending; // a commit that fails undoes the transaction
        throw;
    }
    m_committed += pending;
}

StepOutcome ScriptTransaction::runFirebird(const CutPiece& piece, const QString& upper) {
    StepOutcome out;
    if (piece.kind == PieceKind::Commit || piece.kind == PieceKind::Rollback) {
        endTransaction(piece.kind == PieceKind::Commit);
        return out;
    }
    Connection* c = m_query.connection();
    if (upper.startsWith(QLatin1String("SET TRANSACTION"))) {
        // isql ends the transaction that is open and starts the one the statement describes.
        endTransaction(true);
        firebirdStartTransactionAs(c->driver(), piece.lines.join(QLatin1Char('\n')));
        return out;
    }
    enter();
    m_query.close();
    m_query.setParamCheck(false);
    m_query.setSql(piece.lines);
    const StatementType type = m_query.prepare();
    if (type == StatementType::DDL && m_autoDdl) {
        firebirdSuspendTransaction(c->driver());
        try {
            out = runToEnd(m_query);
        } catch (...) {
            firebirdResumeTransaction(c->driver());
            throw;
        }
        firebirdResumeTransaction(c->driver());
        ++m_committed;
        return out;
    }
    out = runToEnd(m_query);
    static const QRegularExpression savepoint(QStringLiteral("^SAVEPOINT (\\S+)$"));
    static const QRegularExpression release(QStringLiteral("^RELEASE SAVEPOINT (\\S+)( ONLY)?$"));
    // Most statements are none of these: their first word says so without a match.
    const QChar first = upper.isEmpty() ? QChar() : upper[0];
    const bool marks = first == QLatin1Char('S') || first == QLatin1Char('R');
    if (const QString name = marks ? savepointName(upper, savepoint) : QString(); !name.isEmpty()) {
        m_marks.insert(name, m_pending);
    } else if (const QString back = marks ? rollbackToName(upper) : QString(); !back.isEmpty()) {
        const qint64 mark = m_marks.value(back, m_pending);
        m_rolledBack += m_pending - mark;
        m_pending = mark;
    } else if (const QString released = marks ? savepointName(upper, release) : QString();
               !released.isEmpty()) {
        m_marks.remove(released);
    } else {
        ++m_pending;
    }
    return out;
}

void ScriptTransaction::countMySql(const QString& upper) {
    static const QRegularExpression start(QStringLiteral("^(START TRANSACTION|BEGIN( WORK)?)\\b"));
    static const QRegularExpression ddl(
        QStringLiteral("^(CREATE|ALTER|DROP|RENAME|TRUNCATE|GRANT|REVOKE|LOCK TABLES|UNLOCK TABLES)\\b"));
    static const QRegularExpression savepoint(QStringLiteral("^SAVEPOINT (\\S+)$"));
    const auto close = [this](bool commitIt) {
        (commitIt ? m_committed : m_rolledBack) += m_pending;
        m_pending = 0;
        m_marks.clear();
        m_mysqlOpen = false;
    };
    if (start.match(upper).hasMatch()) {
        close(true); // starting one commits what was open
        m_mysqlOpen = true;
    } else if (upper.startsWith(QLatin1String("COMMIT"))) {
        close(true);
    } else if (const QString back = rollbackToName(upper); !back.isEmpty()) {
        const qint64 mark = m_marks.value(QString(back).remove(QLatin1Char(0x60)), m_pending);
        m_rolledBack += m_pending - mark;
        m_pending = mark;
    } else if (upper.startsWith(QLatin1String("ROLLBACK"))) {
        close(false);
    } else if (const QString name = savepointName(upper, savepoint); !name.isEmpty()) {
        m_marks.insert(QString(name).remove(QLatin1Char('`')), m_pending);
    } else if (ddl.match(upper).hasMatch()) {
        // DDL commits the open transaction and itself.
        close(true);
        ++m_committed;
    } else if (m_mysqlOpen) {
        ++m_pending;
    } else {
        ++m_committed;
    }
}

QString ScriptTransaction::finish(bool halted, bool rollbackOpen) {
    try {
        if (m_dialect == ScriptDialect::MySql) {
            if (m_mysqlOpen && (halted || rollbackOpen)) {
                m_query.close();
                m_query.setParamCheck(false);
                m_query.setSql(QStringLiteral("ROLLBACK"));
                m_query.execSql();
                m_rolledBack += m_pending;
                m_pending = 0;
                m_mysqlOpen = false;
            }
            return {};
        }
        if (m_own)
            endTransaction(!halted);
    } catch (...) {
        return ScriptSteps::errorLines(std::current_exception()).join(QLatin1Char(' '));
    }
    return {};
}

QString transactionSummary(const ScriptTransaction& t) {
    QString s = QStringLiteral("%1 committed, %2 rolled back").arg(t.committed()).arg(t.rolledBack());
    if (t.pending() > 0)
        s += QStringLiteral(", %1 in a transaction left open").arg(t.pending());
    return s;
}
